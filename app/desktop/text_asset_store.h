#pragma once

#include <QFuture>
#include <QString>
#include <map>
#include <memory>

#include "core/state/provider.h"

// The app's text assets by path ("assets/privacy_policy.md"), read as UTF-8.
class TextAssetStore {
public:
    virtual ~TextAssetStore() = default;
    // Fails when the asset is missing or cannot be read.
    virtual QFuture<QString> loadString(const QString& asset) = 0;
};

// The assets beside the app, each read once and then served from memory.
class BundledTextAssetStore : public TextAssetStore {
public:
    QFuture<QString> loadString(const QString& asset) override;

private:
    std::map<QString, QString> cache_;
};

extern const Provider<std::shared_ptr<TextAssetStore>> textAssetStoreProvider;
