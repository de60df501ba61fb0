#pragma once

#include <QFuture>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "core/database/pending_sync_row.h"
#include "core/database/schema/rows/business_device.h"
#include "core/sync/sync_asset_uploader.h"
#include "core/sync/sync_push_records.h"
#include "core/sync/sync_requests.h"

// Sends a business's waiting rows to "sync_push.php" and marks each from the answer.
class SyncPusher {
public:
    static constexpr int kBatchSize = 150;
    static constexpr int kMaxBatchesPerPass = 4;
    // The most rows one pass sends.
    static constexpr size_t kRowsPerPass = size_t(kBatchSize) * kMaxBatchesPerPass;
    // A pass reads the business row first, for its seed push, however many rows come before
    // it in push order, and then the next rows in readTableOrder(). One row more than a pass
    // sends keeps the rows it sends the first kRowsPerPass of the whole backlog in push
    // order, whether or not the business row is among them.
    static constexpr size_t kRowsReadPerPass = kRowsPerPass + 1;
    static QStringList readTableOrder();

    // What one answer records (row marks, push time, epoch), written in one transaction.
    struct PushMarks {
        std::vector<std::pair<SyncIdGroups, SyncStatus>> groups;
        bool recordPushAt = true;
        std::optional<QString> error;
        std::optional<int64_t> authEpoch;
        // The engine's time of the marks, for the memory of what was pushed.
        qint64 nowMs = 0;
        // The rows marked failed may have landed: the answer, not the request, was lost.
        bool answerLost = false;
    };

    SyncPusher(std::shared_ptr<const SyncContext> context, const SyncRequests& requests,
               std::shared_ptr<SyncAssetUploader> uploader)
        : context_(std::move(context)), requests_(requests), uploader_(std::move(uploader)) {}

    // The business row alone, so that the server knows the business and its code before
    // anything else arrives; true when the server accepted it. Marks nothing.
    Task<bool> pushBusinessSeedFirst(QString businessId, PendingSyncRow business, QString deviceId,
                                     std::optional<BusinessDevice> numberingDevice, QString pushUrl,
                                     QString syncCode);
    // The first kRowsPerPass of the rows of a pass, out of `waiting` waiting rows, in slices of
    // kBatchSize, parents first (sortedForPush); false at the first slice that failed.
    Task<bool> pushPendingRows(QString businessId, std::vector<PendingSyncRow> rows, size_t waiting,
                               QString deviceId, std::optional<BusinessDevice> numberingDevice,
                               QString pushUrl, QString syncCode);

private:
    // The row's payload as pushed, and the local image it waits for when one must be
    // uploaded first.
    struct PreparedPayload {
        ColumnValues payload;
        QString column;
        QString uploadPath;
    };
    // A slice collapsed and its payloads prepared, without a wait: the rows with their
    // payloads, none for a row that waits for columns that never travel.
    struct PreparedBatch {
        size_t sliceRows = 0;
        std::vector<std::pair<PendingSyncRow, std::optional<PreparedPayload>>> rows;
    };
    // What writing a batch's marks came to: the error text when they could not be written
    // (the batch's rows were then marked failed), and the epoch recorded with them.
    struct MarksOutcome {
        QString businessId;
        std::optional<QString> error;
        std::optional<int64_t> authEpoch;
    };

    PreparedBatch prepareBatch(std::vector<PendingSyncRow> rows) const;
    // Uploads the batch's images, sends it and marks its rows from the answer; the marks of
    // an accepted batch are handed over in `marking` still being written, so that the next
    // batch is prepared meanwhile.
    Task<bool> pushPreparedBatch(QString businessId, QString deviceId,
                                 std::optional<BusinessDevice> numberingDevice, PreparedBatch batch,
                                 QString pushUrl, QString syncCode,
                                 std::optional<QFuture<MarksOutcome>>& marking);
    // False, with the log line of a failed push, when the marks could not be written.
    Task<bool> marksLanded(QFuture<MarksOutcome> marking);
    // Without a wait: a slice's rows are prepared in one go, and only a row with an image
    // to upload waits for the network.
    PreparedPayload preparePayload(const PendingSyncRow& row) const;
    // The prepared payload with the image's marker, or none when the upload failed and the
    // row must wait.
    Task<std::optional<ColumnValues>> withUploadedImage(PreparedPayload prepared,
                                                        PendingSyncRow row, QString pushUrl,
                                                        QString syncCode);
    Task<bool> sendBatch(QString businessId, QByteArray body, SyncIdGroups included,
                         SyncIdGroups deferred, std::vector<PendingSyncRow> includedTombstones,
                         QString pushUrl, QString syncCode,
                         std::optional<QFuture<MarksOutcome>>& marking);

    Task<void> recordOutcome(QString businessId, PushMarks marks);
    // The marks in one job; when they cannot be written, `fallback` is written instead and
    // the outcome carries the error. Nothing is written once the engine stopped.
    QFuture<MarksOutcome> startRecording(const QString& businessId, PushMarks marks,
                                         PushMarks fallback) const;
    // The epoch the answer gives when it says the pairing code was changed by this push.
    static std::optional<int64_t> rotatedAuthEpoch(const QJsonObject& answer);
    QByteArray requestBody(const QString& syncCode, const QString& deviceId,
                           const std::optional<BusinessDevice>& device, bool withAppType,
                           const QByteArray& records) const;
    QString resolveLocalAssetPath(const QString& stored) const;

    std::shared_ptr<const SyncContext> context_;
    const SyncRequests& requests_;
    std::shared_ptr<SyncAssetUploader> uploader_;
};
