/*
 * Resolves a stored reference in two steps: it builds candidate paths, then accepts the first
 * existing file whose real path lies under a root. Relative references are tried against each base
 * in order, so the support folder wins over documents in the standard setup.
 */
#include "core/printing/receipt_asset_locator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

ReceiptAssetLocator::ReceiptAssetLocator(QStringList bases, QStringList roots)
    : bases_(std::move(bases)), roots_(std::move(roots)) {}

ReceiptAssetLocator ReceiptAssetLocator::standard() {
    const QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QStringList roots;
    for (const QString& base : {support, documents})
        for (const char* folder : {"business_logos", "product_images"})
            roots << QDir(base).filePath(QString::fromLatin1(folder));
    roots << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/assets"));
    return ReceiptAssetLocator({support, documents}, roots);
}

std::optional<QString> ReceiptAssetLocator::resolve(const std::optional<QString>& stored) const {
    if (!stored) return std::nullopt;
    QString path = stored->trimmed();
    if (path.isEmpty() || path.startsWith(QStringLiteral("sync_asset:"))) return std::nullopt;
    if (path.startsWith(QStringLiteral("file://"))) path = QUrl(path).toLocalFile();
    if (path.isEmpty()) return std::nullopt;

    QStringList candidates;
    if (QDir::isAbsolutePath(path))
        candidates << path;
    else
        for (const QString& base : bases_) candidates << QDir(base).filePath(path);

    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (!info.isFile()) continue;
        // Symbolic links and ".." are resolved before the comparison, so a link inside a root that
        // leads outside it is refused.
        const QString real = info.canonicalFilePath();
        for (const QString& root : roots_) {
            const QString realRoot = QFileInfo(root).canonicalFilePath();
            // The added slash keeps "/data/product_images_old/a.png" from matching the root
            // "/data/product_images". A root that does not exist has an empty canonical path,
            // which would otherwise match every path starting with a slash.
            if (!realRoot.isEmpty() && real.startsWith(realRoot + QLatin1Char('/'))) return real;
        }
    }
    return std::nullopt;
}
