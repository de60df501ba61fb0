/*
 * Turns stored image values into file paths and manages the two asset folders. Each lookup first
 * normalizes the value, then sets markers apart, and only then treats the rest as a path, relative
 * ones being tried below the support folder before the documents folder. The overloads without
 * folders fetch the platform's own and pass them on; the others work on whatever folders the
 * caller gives.
 */
#include "core/utils/local_asset_paths.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include "core/errors/app_exception.h"

namespace {

// An empty path would make a QDir of the current directory, so it is refused here; `what` only
// names the folder in the error text.
QDir standardFolder(QStandardPaths::StandardLocation location, const char* what) {
    const QString path = QStandardPaths::writableLocation(location);
    if (path.isEmpty()) {
        throw StateError(
            QStringLiteral("The %1 folder is not available").arg(QString::fromLatin1(what)));
    }
    return QDir(path);
}

// A folder that does not exist counts as already empty. Something else in its place, or a folder
// that cannot be read, throws before anything in it is deleted.
void clearFolder(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return;
    QDir dir(path);
    if (!info.isDir() || !dir.isReadable()) {
        throw StateError(QStringLiteral("Could not list the folder ") + path);
    }
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // A link is removed itself; what it points to stays.
        if (entry.isDir() && !entry.isSymLink()) {
            QDir(entry.absoluteFilePath()).removeRecursively();
        } else {
            QFile::remove(entry.absoluteFilePath());
        }
    }
}

}  // namespace

QDir LocalAssetPaths::supportRoot() {
    return standardFolder(QStandardPaths::AppDataLocation, "application support");
}

QDir LocalAssetPaths::documentsRoot() {
    return standardFolder(QStandardPaths::DocumentsLocation, "documents");
}

std::optional<QString> LocalAssetPaths::normalizeStoredPath(const std::optional<QString>& value) {
    if (!value) return std::nullopt;
    const QString trimmed = value->trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    // Tested after trimming, because the marker must stand at the very start, and before any path
    // handling, so a marker is never rewritten as a path.
    if (isSyncAssetMarker(trimmed)) return trimmed;
    if (trimmed.startsWith(QLatin1String("file://"))) {
        const QUrl url(trimmed, QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile()) return trimmed;
        return QDir::fromNativeSeparators(url.toLocalFile());
    }
    return trimmed;
}

bool LocalAssetPaths::isSyncAssetMarker(const QString& normalized) {
    return normalized.startsWith(QLatin1String(kSyncAssetMarker));
}

std::optional<QString> LocalAssetPaths::resolveToAbsolutePath(const std::optional<QString>& value) {
    const std::optional<QString> normalized = normalizeStoredPath(value);
    // Values that need no base folder return here, so they still resolve when the platform has no
    // support or documents folder and looking one up would throw.
    if (!normalized || isSyncAssetMarker(*normalized) || QDir::isAbsolutePath(*normalized)) {
        return normalized;
    }
    return resolveToAbsolutePath(normalized, supportRoot(), documentsRoot());
}

std::optional<QString> LocalAssetPaths::resolveToAbsolutePath(const std::optional<QString>& value,
                                                              const QDir& support,
                                                              const QDir& documents) {
    const std::optional<QString> normalized = normalizeStoredPath(value);
    if (!normalized || isSyncAssetMarker(*normalized) || QDir::isAbsolutePath(*normalized)) {
        return normalized;
    }
    // For "product_images/a.png" this is the file below the support folder; cleanPath also folds
    // "." and ".." parts, without following links.
    const QString inSupport = QDir::cleanPath(support.absoluteFilePath(*normalized));
    if (QFileInfo::exists(inSupport)) return inSupport;
    return QDir::cleanPath(documents.absoluteFilePath(*normalized));
}

std::optional<QString> LocalAssetPaths::resolveInsideAssetFolders(
    const std::optional<QString>& value) {
    const std::optional<QString> normalized = normalizeStoredPath(value);
    if (!normalized || isSyncAssetMarker(*normalized)) return std::nullopt;
    return resolveInsideAssetFolders(normalized, supportRoot(), documentsRoot());
}

std::optional<QString> LocalAssetPaths::resolveInsideAssetFolders(
    const std::optional<QString>& value, const QDir& support, const QDir& documents) {
    const std::optional<QString> normalized = normalizeStoredPath(value);
    if (!normalized || isSyncAssetMarker(*normalized)) return std::nullopt;
    // Two bases times two folders give four roots, and a file inside one of them is accepted
    // whichever base its relative path was tried against.
    QList<QDir> roots;
    for (const QDir& base : {support, documents}) {
        for (const char* folder : {kProductImagesFolder, kBusinessLogosFolder}) {
            roots << QDir(base.absoluteFilePath(QString::fromLatin1(folder)));
        }
    }
    QStringList candidates;
    if (QDir::isAbsolutePath(*normalized)) {
        candidates << *normalized;
    } else {
        // The order decides: when both folders hold the file, the support copy wins.
        candidates << support.absoluteFilePath(*normalized)
                   << documents.absoluteFilePath(*normalized);
    }
    for (const QString& candidate : candidates) {
        // The canonical path is returned rather than the candidate, so the caller opens the very
        // path that was compared with the roots.
        if (isInsideAssetFolders(candidate, roots)) return QFileInfo(candidate).canonicalFilePath();
    }
    return std::nullopt;
}

// Both sides are compared in canonical form, since a root that is itself reached through a link
// would otherwise never match its own files. A folder, a missing file or a missing root gives no
// match.
bool LocalAssetPaths::isInsideAssetFolders(const QString& path, const QList<QDir>& roots) {
    const QFileInfo info(path);
    if (!info.isFile()) return false;
    const QString real = info.canonicalFilePath();
    if (real.isEmpty()) return false;
    for (const QDir& root : roots) {
        const QString realRoot = QFileInfo(root.absolutePath()).canonicalFilePath();
        // The added slash keeps a sibling such as "product_images_old/a.png" from matching
        // "product_images".
        if (!realRoot.isEmpty() && real.startsWith(realRoot + QLatin1Char('/'))) return true;
    }
    return false;
}

// mkpath also succeeds when the folder already exists, so this can be called before every write.
QDir LocalAssetPaths::ensureFolder(const QDir& support, const char* folder) {
    const QString path = support.absoluteFilePath(QString::fromLatin1(folder));
    if (!QDir().mkpath(path)) {
        throw StateError(QStringLiteral("Could not create the folder ") + path);
    }
    return QDir(path);
}

QDir LocalAssetPaths::ensureBusinessLogosDir() {
    return ensureFolder(supportRoot(), kBusinessLogosFolder);
}

QDir LocalAssetPaths::ensureProductImagesDir() {
    return ensureFolder(supportRoot(), kProductImagesFolder);
}

void LocalAssetPaths::clearCachedAssetDirectories() { clearCachedAssetDirectories(supportRoot()); }

void LocalAssetPaths::clearCachedAssetDirectories(const QDir& support) {
    for (const char* folder : {kProductImagesFolder, kBusinessLogosFolder}) {
        clearFolder(support.absoluteFilePath(QString::fromLatin1(folder)));
    }
}
