#pragma once

#include <QByteArray>
#include <QString>

#include "core/errors/app_exception.h"

// The bytes of one image as uploaded, and the name sent with them.
struct PreparedSyncAsset {
    QByteArray bytes;
    QString fileName;
};

// An image that cannot be brought under the upload limit; the upload skips the file.
// Its text: "Asset could not be safely reduced below 2097152 bytes (source: <n> bytes)".
class SyncAssetTooLargeException : public AppException {
public:
    explicit SyncAssetTooLargeException(qint64 sourceBytes);
    qint64 sourceBytes() const { return sourceBytes_; }
    QString displayText() const override { return message(); }

private:
    qint64 sourceBytes_;
};

inline constexpr qint64 kSyncAssetUploadLimitBytes = 2097152;
inline constexpr qint64 kSyncAssetLargestReencodedInputBytes = 10485760;

// Images of at most 2 MiB within 2048 px per side (and anything small that is not an
// image) go unchanged under the source's safe base name; larger images are scaled down
// and re-encoded, JPEG quality falling first, then the size, until they fit. Pure
// computation: no file is read or written. Raises SyncAssetTooLargeException.
PreparedSyncAsset prepareSyncAssetUploadBytes(const QByteArray& bytes, const QString& fileName);

// The last path component with double quotes made "_" and CR and LF removed;
// "sync_upload.jpg" when nothing is left.
QString syncAssetSafeBasename(const QString& fileName);
