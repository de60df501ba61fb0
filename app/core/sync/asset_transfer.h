#pragma once

#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QString>
#include <memory>

#include "core/sync/sync_asset_uploader.h"
#include "core/sync/sync_context.h"
#include "core/sync/sync_requests.h"

// The text fields of one asset upload, in the order the body carries them.
struct SyncAssetUploadFields {
    QString syncCode;
    QString appType;
    QString table;
    QString rowId;
    QString column;
    QString fileName;
};

// The multipart/form-data body of an upload: the six text parts, then the file part, each
// framed by "--<boundary>", every line ended by CR LF, closed by "--<boundary>--".
QByteArray buildSyncAssetMultipartBody(const QByteArray& boundary,
                                       const SyncAssetUploadFields& fields,
                                       const QByteArray& fileBytes);
// The name in the file part's filename parameter: double quotes made "_", CR and LF removed.
QString escapeMultipartFilename(const QString& name);

// The key of the preference holding a business's pending logo marker.
QString pendingBusinessLogoAssetRefKey(const QString& businessId);

// The name a downloaded asset is stored under: "<table>_<row id>_<column>", "_" and the
// first 12 characters of the hash when there is one, then the extension; none when a part
// does not have the plain form a file name may be made of (ids and names of letters,
// digits, "-" and "_"; a hash of letters and digits; an extension of a dot and 1 to 10
// letters or digits).
std::optional<QString> downloadedAssetFileName(const QString& table, const QString& rowId,
                                               const QString& column, const QString& extension,
                                               const QString& hash);

// Whether the business stores a marker for the repair to download: a product's image or its
// logo. Read inside a job; a pull asks it in its page's job and spares the repair its own.
bool holdsAssetMarkers(DbSession& s, const QString& businessId);

// Asset upload and download through upload_asset.php and download_asset.php, with the
// engine's time-outs and trace. Files land in business_logos (logos) and product_images
// (everything else) below the engine's support folder.
class SyncAssetTransfer : public SyncAssetUploader,
                          public std::enable_shared_from_this<SyncAssetTransfer> {
public:
    // Downloads larger than this are aborted and stored nowhere.
    static constexpr qint64 kMaxDownloadBytes = 10485760;

    explicit SyncAssetTransfer(std::shared_ptr<const SyncContext> context);

    QFuture<std::optional<QString>> uploadAssetAndBuildMarker(
        const QString& column, const QString& localPath, const QString& rowId,
        const QString& pushUrl, const QString& syncCode, const QString& table) override;
    QFuture<std::optional<QString>> downloadAssetToLocalPath(
        const QString& marker, const QString& column, const QString& rowId, const QString& baseUrl,
        const QString& syncCode, const QString& table) override;
    QFuture<QJsonObject> materializeAssetReferencesInPayload(const QJsonObject& payload,
                                                             const QString& rowId,
                                                             const QString& baseUrl,
                                                             const QString& syncCode,
                                                             const QString& table) override;
    QFuture<void> repairLocalAssetMarkersForBusiness(const QString& businessId,
                                                     const QString& baseUrl,
                                                     const QString& syncCode) override;
    std::optional<QString> pendingBusinessLogoAssetRef(const QString& businessId) override;
    void setPendingBusinessLogoAssetRef(const QString& marker, const QString& businessId) override;
    void clearPendingBusinessLogoAssetRef(const QString& businessId) override;

    // The folder stored paths are relative to.
    QDir supportRoot() const;

private:
    Task<std::optional<QString>> upload(QString column, QString localPath, QString rowId,
                                        QString pushUrl, QString syncCode, QString table);
    Task<std::optional<QString>> download(QString marker, QString column, QString rowId,
                                          QString baseUrl, QString syncCode, QString table);
    Task<QJsonObject> materialize(QJsonObject payload, QString rowId, QString baseUrl,
                                  QString syncCode, QString table);
    Task<void> repair(QString businessId, QString baseUrl, QString syncCode);
    // The stored image value as a file of the asset folders; none for anything else.
    std::optional<QString> assetFileOf(const QString& stored) const;
    // Whether the asset is one this engine uploaded and the local row still names a file of
    // the same content, so that the pull of its own push needs no download.
    Task<bool> holdsUploadedFile(QString key, QString rowId, QString table);
    std::optional<QString> storeDownloaded(const QByteArray& bytes, const QString& key,
                                           const QString& column, const QString& rowId,
                                           const QString& table, const QString& extension,
                                           const QString& hash);

    std::shared_ptr<const SyncContext> context_;
    SyncRequests requests_;
    // SHA-256 of the source file of every asset uploaded by this engine, by asset key.
    QHash<QString, QByteArray> uploadedDigests_;
};
