#pragma once

#include <QFuture>
#include <QString>
#include <optional>

// Uploads a local image for a pushed row and yields its "sync_asset:" marker, or none when
// the upload failed (the row then waits for a later push). The engine's default uploads
// nothing yet, so rows whose image file exists wait until an uploader is given.
class SyncAssetUploader {
public:
    virtual ~SyncAssetUploader() = default;
    virtual QFuture<std::optional<QString>> uploadAssetAndBuildMarker(
        const QString& column, const QString& localPath, const QString& rowId,
        const QString& pushUrl, const QString& syncCode, const QString& table) = 0;
};

class NoSyncAssetUploader : public SyncAssetUploader {
public:
    QFuture<std::optional<QString>> uploadAssetAndBuildMarker(const QString&, const QString&,
                                                              const QString&, const QString&,
                                                              const QString&,
                                                              const QString&) override {
        return QtFuture::makeReadyFuture(std::optional<QString>());
    }
};
