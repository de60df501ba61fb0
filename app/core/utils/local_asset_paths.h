#pragma once

#include <QDir>
#include <QString>
#include <optional>

// Stored image and logo values (products.image, businesses.logo) and the two folders below
// the application support folder that hold their files. A stored value is a path relative
// to the support folder, a "sync_asset:" marker of an image still on the sync server, or,
// in older data, an absolute path or a "file://" address.
class LocalAssetPaths {
public:
    static constexpr const char* kProductImagesFolder = "product_images";
    static constexpr const char* kBusinessLogosFolder = "business_logos";
    static constexpr const char* kSyncAssetMarker = "sync_asset:";

    // The application support folder; StateError when the platform has none.
    static QDir supportRoot();
    // The documents folder, where relative paths of older data may point instead.
    static QDir documentsRoot();

    // Trimmed; none for none, empty or blanks; a "file://" address becomes its path with
    // '/' separators (kept trimmed when it does not parse).
    static std::optional<QString> normalizeStoredPath(const std::optional<QString>& value);
    static bool isSyncAssetMarker(const QString& normalized);

    // The absolute file to open, or the marker unchanged: a relative path is taken below
    // the support folder when a file exists there, else below the documents folder
    // (unchecked).
    static std::optional<QString> resolveToAbsolutePath(const std::optional<QString>& value);
    static std::optional<QString> resolveToAbsolutePath(const std::optional<QString>& value,
                                                        const QDir& support, const QDir& documents);

    // The existing file a stored value names, for reading or uploading, only when its
    // canonical path (links followed) lies inside business_logos or product_images below the
    // support folder or, for older data, the documents folder; none for anything else, for a
    // marker and for a missing file. Keeps a stored or received value from reaching any
    // other file of the device.
    static std::optional<QString> resolveInsideAssetFolders(const std::optional<QString>& value);
    static std::optional<QString> resolveInsideAssetFolders(const std::optional<QString>& value,
                                                            const QDir& support,
                                                            const QDir& documents);
    // Whether the existing file's canonical path lies inside one of the folders.
    static bool isInsideAssetFolders(const QString& path, const QList<QDir>& roots);

    // The folder, made with its parents when missing; StateError when it cannot be made.
    static QDir ensureBusinessLogosDir();
    static QDir ensureProductImagesDir();
    static QDir ensureFolder(const QDir& support, const char* folder);

    // Empties both folders (not the folders themselves): every entry is deleted, a folder
    // recursively, without following links; an entry that cannot be deleted is skipped.
    static void clearCachedAssetDirectories();
    static void clearCachedAssetDirectories(const QDir& support);
};
