#pragma once

#include <QFuture>
#include <QString>

class AppDatabase;
class DbSession;

// The folders stored image paths are made relative to.
struct AssetRoots {
    QString supportDirectory;
    QString documentsDirectory;
    // The application support and documents folders of the platform; StateError when
    // either is unknown.
    static AssetRoots fromPlatform();
};

// The stored form of one image or logo reference: trimmed, a "file://" address turned
// into a path, and an absolute path below the support folder (else below the documents
// folder) made relative to it with '/' separators. "sync_asset:" references, relative
// paths and paths outside both folders are kept (trimmed).
QString relativeAssetPath(const QString& stored, const AssetRoots& roots);

// Rewrites products.image and businesses.logo into that form with raw updates, which
// announce nothing; the update trigger turns a synced row pending. Being the first
// statement at start-up, it also opens (creates or upgrades) the file. Failures reach
// the caller.
QFuture<void> migrateAssetPathsToRelative(AppDatabase& db);
QFuture<void> migrateAssetPathsToRelative(AppDatabase& db, AssetRoots roots);
void migrateAssetPathsToRelative(DbSession& s, const AssetRoots& roots);
