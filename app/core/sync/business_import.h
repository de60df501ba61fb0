#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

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
    Task<int> importExportPayload(SyncJson reply, QString baseUrl, QString syncCode,
                                  bool reconcileMissingSyncedRows);
    // False once the reconciliation and the line repair are done for good, read from the
    // preferences alone; a pass then skips the step without a wait.
    bool snapshotReconciliationMayBeDue(const QString& businessId) const;
    // True when the reconciliation is done, now or before; false to try again later.
    Task<bool> maybeRunSnapshotReconciliation(QString businessId, QString syncCode);

private:
    Task<bool> hasSalesWithoutLines(QString businessId);

    std::shared_ptr<const SyncContext> context_;
    const SyncRequests& requests_;
    Hooks hooks_;
};
