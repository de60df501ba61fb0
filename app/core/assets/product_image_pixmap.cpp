#include "core/assets/product_image_pixmap.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPixmapCache>

#include "core/utils/local_asset_paths.h"

ProductImageSource productImageSource(const std::optional<QString>& stored) {
    const std::optional<QString> normalized = LocalAssetPaths::normalizeStoredPath(stored);
    if (!normalized) return {};
    if (LocalAssetPaths::isSyncAssetMarker(*normalized)) {
        return {ProductImageSource::Kind::remote, QString()};
    }
    // Only files inside the asset folders are shown; any other stored path reads as a file
    // that cannot be opened.
    std::optional<QString> resolved;
    try {
        resolved = LocalAssetPaths::resolveInsideAssetFolders(normalized);
    } catch (const std::exception&) {
        // No support folder on this platform: nothing to read from.
    }
    return {ProductImageSource::Kind::file, resolved.value_or(QString())};
}

QPixmap productImagePixmap(const QString& absolutePath) {
    if (absolutePath.isEmpty()) return {};
    const QFileInfo info(absolutePath);
    if (!info.isFile()) return {};
    // A replaced file under the same name shows its new picture.
    const QString key = absolutePath + QLatin1Char('@') +
                        QString::number(info.lastModified().toMSecsSinceEpoch()) +
                        QLatin1Char('#') + QString::number(info.size());
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) return pixmap;
    if (!pixmap.load(absolutePath)) return {};
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

void drawPixmapCovering(QPainter& painter, const QRectF& target, const QPixmap& pixmap) {
    if (pixmap.isNull()) return;
    const QSizeF source = pixmap.size();
    const qreal scale =
        std::max(target.width() / source.width(), target.height() / source.height());
    const QSizeF cut(target.width() / scale, target.height() / scale);
    const QRectF from((source.width() - cut.width()) / 2, (source.height() - cut.height()) / 2,
                      cut.width(), cut.height());
    painter.drawPixmap(target, pixmap, from);
}
