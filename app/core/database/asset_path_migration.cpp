/*
 * Rewrites absolute image and logo paths stored in the database as paths relative to the app's
 * folders. The public calls queue one job, which reads both columns, passes each value through
 * relativeAssetPath and updates the rows whose value changed. A converted path comes back
 * unchanged the next time, so running it again writes nothing more.
 */
#include "core/database/asset_path_migration.h"

#include <QDir>
#include <QStandardPaths>
#include <QUrl>

#include "core/database/app_database.h"
#include "core/errors/app_exception.h"

namespace {

// A pair of statements for one column: select must give the id first and the path second, and
// update must take the new path first and the id second, since the loop below works by position.
struct Column {
    const char* select;
    const char* update;
};
const Column kColumns[] = {
    {"SELECT id, image FROM products WHERE image IS NOT NULL AND TRIM(image) <> ''",
     "UPDATE products SET image = ? WHERE id = ?"},
    {"SELECT id, logo FROM businesses WHERE logo IS NOT NULL AND TRIM(logo) <> ''",
     "UPDATE businesses SET logo = ? WHERE id = ?"},
};

// The path relative to root, or empty when it would climb out of it.
QString below(const QString& root, const QString& path) {
    // An empty root would make QDir stand for the working directory, so it matches nothing.
    if (root.isEmpty()) return {};
    const QString relative = QDir(root).relativeFilePath(path);
    // With root "/data/app", "/data/app/images/a.png" gives "images/a.png", while
    // "/data/other/a.png" gives "../other/a.png" and is refused. On Windows a path on another
    // drive stays absolute and is refused too.
    if (relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative)) return {};
    return QDir::fromNativeSeparators(relative);
}

}  // namespace

AssetRoots AssetRoots::fromPlatform() {
    AssetRoots roots{QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                     QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)};
    if (roots.supportDirectory.isEmpty() || roots.documentsDirectory.isEmpty()) {
        throw StateError(QStringLiteral("The application folders are not available"));
    }
    return roots;
}

QString relativeAssetPath(const QString& stored, const AssetRoots& roots) {
    QString path = stored.trimmed();
    if (path.startsWith(QLatin1String("file://"))) path = QUrl(path).toLocalFile();
    // Asset markers and relative paths are not looked up under the roots; they come back trimmed,
    // and a file URL has become a local path by now.
    if (path.startsWith(QLatin1String("sync_asset:")) || !QDir::isAbsolutePath(path)) return path;
    // The support folder is tried first, so it wins if one root lies inside the other. A path
    // under neither root is kept absolute.
    if (QString r = below(roots.supportDirectory, path); !r.isEmpty()) return r;
    if (QString r = below(roots.documentsDirectory, path); !r.isEmpty()) return r;
    return path;
}

void migrateAssetPathsToRelative(DbSession& s, const AssetRoots& roots) {
    for (const Column& column : kColumns) {
        for (const ResultRow& row : s.select(QString::fromLatin1(column.select))) {
            const auto* id = std::get_if<QString>(&row.values().at(0));
            const auto* stored = std::get_if<QString>(&row.values().at(1));
            // A row whose id or path is not stored as text is left as it is.
            if (!id || !stored) continue;
            const QString next = relativeAssetPath(*stored, roots);
            if (next != *stored) s.execute(QString::fromLatin1(column.update), {next, *id});
        }
    }
}

QFuture<void> migrateAssetPathsToRelative(AppDatabase& db, AssetRoots roots) {
    return db.run([roots](DbSession& s) { migrateAssetPathsToRelative(s, roots); });
}

QFuture<void> migrateAssetPathsToRelative(AppDatabase& db) {
    // The folders are looked up before the job is queued, so a missing one throws at the caller
    // and not through the future.
    return migrateAssetPathsToRelative(db, AssetRoots::fromPlatform());
}
