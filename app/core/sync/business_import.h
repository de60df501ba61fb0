#pragma once

#include <QDir>
#include <QFuture>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/sync/snapshot_import.h"
#include "core/sync/snapshot_stream.h"
#include "core/sync/sync_asset_uploader.h"
#include "core/sync/sync_json.h"
#include "core/sync/sync_requests.h"

// Brings a business onto this device from the server's full snapshot: joining by pairing
// code, recovering by recovery code, a pull whose cursor the server no longer keeps
// history for, and the one-time reconciliation per business and installation. All end in
// one import transaction in which rows waiting for upload win.
class BusinessImporter {
public:
    struct Hooks {
        std::function<void(bool busy)> setBusy;
        std::function<QFuture<std::optional<QString>>(QString baseUrl, QString syncCode)>
            claimDeviceCode;
        std::function<void(const QStringList& tables)> notifyTablesUpdated;
        // Downloads the images the rows name; none leaves markers as received.
        std::shared_ptr<SyncAssetUploader> assets;
        // How far a join or recovery has come: the bytes of the answer received so far, then
        // the rows imported so far. A pass's own imports tell nothing.
        std::function<void(qint64 bytes)> downloaded;
        std::function<void(qint64 rows)> imported;
    };

    BusinessImporter(std::shared_ptr<const SyncContext> context, const SyncRequests& requests,
                     Hooks hooks)
        : context_(std::move(context)), requests_(requests), hooks_(std::move(hooks)) {}

    static QString reconciliationPreferenceKey(const QString& businessId);
    // Set once the snapshot has brought back the lines of sales that had none.
    static QString lineRepairPreferenceKey(const QString& businessId);

    // The number of rows imported; 0 without a request for an empty code. Fails with the
    // server's error text, "Restore request failed (<status>)" or "Invalid restore payload".
    Task<int> restoreFromSyncCode(QString syncCode, bool reconcileMissingSyncedRows);
    // 0 without a request for fewer than 16 letters and digits; the code goes to the server
    // exactly as typed.
    Task<int> restoreFromRecoveryCode(QString recoveryCode);
    // False once the reconciliation and the line repair are done for good, read from the
    // preferences alone; a pass then skips the step without a wait.
    bool snapshotReconciliationMayBeDue(const QString& businessId) const;
    // True when the reconciliation is done, now or before; false to try again later. A
    // failed one waits for a retry time of its own (first after kReconciliationRetryMs,
    // doubling up to kReconciliationRetryMaxMs), during which it is not due: a snapshot that
    // cannot be had (too large, refused, malformed) neither costs a download at every pass
    // nor holds the passes of the other businesses back.
    Task<bool> maybeRunSnapshotReconciliation(QString businessId, QString syncCode);
    // For the health report while a reconciliation waits for its retry; none otherwise.
    std::optional<QString> reconciliationDeferral(const QString& businessId) const;
    // Ends the joins and recoveries under way (restoreFromSyncCode without reconciliation,
    // restoreFromRecoveryCode): each fails with SyncCancelledError, its request aborted and
    // the rows it wrote removed. One whose business row is written already ends as usual.
    void cancelUserRestores();

    static constexpr qint64 kReconciliationRetryMs = 60 * 1000;
    static constexpr qint64 kReconciliationRetryMaxMs = 6 * 60 * 60 * 1000;

private:
    std::shared_ptr<SyncCancellation> startUserRestore();
    // The engine stopped or the restore was cancelled: the step fails here.
    void throwIfEnded(const std::shared_ptr<SyncCancellation>& cancellation) const;
    // Where downloads are spooled: the support folder, or the engine's asset folder.
    QDir downloadFolder() const;
    Task<bool> hasSalesWithoutLines(QString businessId);
    // The answer goes to the spool (a SnapshotSpool) as it arrives; an answer past the
    // export's limit fails with a sentence for the user.
    // `tell`: the bytes received go to the downloaded hook.
    Task<SyncHttpResponse> download(SyncHttpRequest request, std::shared_ptr<void> spool,
                                    bool tell);
    // The spooled answer read once, off the main thread; fails for nesting past the limit.
    Task<SnapshotScan> readSpooled(std::shared_ptr<void> spool, QString script,
                                   std::shared_ptr<SyncCancellation> cancellation);
    // The import itself, the business row last: a few hundred rows per database job for a
    // business in use here, many spans per job for one that is not here yet. When it
    // fails on the way, a business it was bringing onto the device leaves no row behind.
    Task<int> importSpooled(std::shared_ptr<void> spool, SnapshotScan scan, QString baseUrl,
                            QString syncCode, bool reconcileMissingSyncedRows,
                            std::shared_ptr<SyncCancellation> cancellation);
    Task<int> importInto(std::shared_ptr<SnapshotImport> state, std::shared_ptr<void> spool,
                         SnapshotScan scan, QString baseUrl, QString syncCode,
                         bool reconcileMissingSyncedRows,
                         std::shared_ptr<SyncCancellation> cancellation);

    struct Deferral {
        int failures = 0;
        qint64 retryAtMs = 0;  // on the engine's steady count
    };

    std::shared_ptr<const SyncContext> context_;
    const SyncRequests& requests_;
    Hooks hooks_;
    std::map<QString, Deferral> deferrals_;
    std::vector<std::weak_ptr<SyncCancellation>> userRestores_;
};
