/*
 * Loads text assets from the app's data folder and keeps them by asset path. The file is read
 * during the call, so the returned future is already finished, with the text or with an error.
 */
#include "desktop/text_asset_store.h"

#include <QFile>

#include "core/errors/app_exception.h"
#include "desktop/asset_paths.h"

QFuture<QString> BundledTextAssetStore::loadString(const QString& asset) {
    if (const auto cached = cache_.find(asset); cached != cache_.end()) {
        return QtFuture::makeReadyFuture(cached->second);
    }
    QFile file(appAssetFilePath(asset));
    if (!file.open(QIODevice::ReadOnly)) {
        // A failure is not cached, so a later call tries the file again.
        return QtFuture::makeExceptionalFuture<QString>(std::make_exception_ptr(
            PlainException(QStringLiteral("Unable to load asset: ") + asset)));
    }
    const QString text = QString::fromUtf8(file.readAll());
    cache_[asset] = text;
    return QtFuture::makeReadyFuture(text);
}

const Provider<std::shared_ptr<TextAssetStore>> textAssetStoreProvider(
    QStringLiteral("textAssetStoreProvider"), [](Ref&) -> std::shared_ptr<TextAssetStore> {
        return std::make_shared<BundledTextAssetStore>();
    });
