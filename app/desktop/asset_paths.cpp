#include "asset_paths.h"

#include <QCoreApplication>
#include <QDir>

QString appAssetFilePath(const QString& asset) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/") + asset);
}
