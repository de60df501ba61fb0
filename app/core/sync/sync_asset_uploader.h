#pragma once

#include <QFuture>
#include <QJsonObject>
#include <QString>
#include <optional>

// Moves the images of synchronised rows between this device and the server. An upload
// yields the "sync_asset:" marker that the pushed row carries instead of its local path, or
// none when it failed (the row then waits for a later push); a download stores the asset
// in this device's asset folders. The engine's real one is SyncAssetTransfer; none of the
// operations fails, except an upload whose file cannot be read.
class SyncAssetUploader {
public:
    virtual ~SyncAssetUploader() = default;
    virtual QFuture<std::optional<QString>> uploadAssetAndBuildMarker(
        const QString& column, const QString& localPath, const QString& rowId,
        const QString& pushUrl, const QString& syncCode, const QString& table) = 0;
    // The downloaded file's path relative to the support folder, or none.
    virtual QFuture<std::optional<QString>> downloadAssetToLocalPath(
        const QString& marker, const QString& column, const QString& rowId, const QString& baseUrl,
        const QString& syncCode, const QString& table) = 0;
    // A pulled or imported payload with its image marker replaced by the downloaded file
    // (products.image, businesses.logo); a marker that could not be downloaded stays, and a
    // path received from the server is taken out, so it never names a file of this device.
    virtual QFuture<QJsonObject> materializeAssetReferencesInPayload(const QJsonObject& payload,
                                                                     const QString& rowId,
                                                                     const QString& baseUrl,
                                                                     const QString& syncCode,
                                                                     const QString& table) = 0;
    // Downloads the markers still stored for the business (its products' images, its logo
    // and its pending logo) and stores the files' paths.
    virtual QFuture<void> repairLocalAssetMarkersForBusiness(const QString& businessId,
                                                             const QString& baseUrl,
                                                             const QString& syncCode) = 0;
    // The marker of a pulled logo whose download failed, kept until a repair succeeds.
    virtual std::optional<QString> pendingBusinessLogoAssetRef(const QString& businessId) = 0;
    virtual void setPendingBusinessLogoAssetRef(const QString& marker,
                                                const QString& businessId) = 0;
    virtual void clearPendingBusinessLogoAssetRef(const QString& businessId) = 0;
};

// Moves nothing: uploads fail, downloads yield none, payloads keep their markers.
class NoSyncAssetUploader : public SyncAssetUploader {
public:
    QFuture<std::optional<QString>> uploadAssetAndBuildMarker(const QString&, const QString&,
                                                              const QString&, const QString&,
                                                              const QString&,
                                                              const QString&) override {
        return QtFuture::makeReadyFuture(std::optional<QString>());
    }
    QFuture<std::optional<QString>> downloadAssetToLocalPath(const QString&, const QString&,
                                                             const QString&, const QString&,
                                                             const QString&,
                                                             const QString&) override {
        return QtFuture::makeReadyFuture(std::optional<QString>());
    }
    QFuture<QJsonObject> materializeAssetReferencesInPayload(const QJsonObject& payload,
                                                             const QString&, const QString&,
                                                             const QString&,
                                                             const QString&) override {
        return QtFuture::makeReadyFuture(payload);
    }
    QFuture<void> repairLocalAssetMarkersForBusiness(const QString&, const QString&,
                                                     const QString&) override {
        return QtFuture::makeReadyFuture();
    }
    std::optional<QString> pendingBusinessLogoAssetRef(const QString&) override {
        return std::nullopt;
    }
    void setPendingBusinessLogoAssetRef(const QString&, const QString&) override {}
    void clearPendingBusinessLogoAssetRef(const QString&) override {}
};
