#include "core/sync/business_import.h"

#include <QUrl>

#include "core/database/db_session.h"
#include "core/errors/app_exception.h"
#include "core/sync/pulled_assets.h"
#include "core/sync/snapshot_import.h"
#include "core/sync/sync_busy_scope.h"
#include "core/sync/sync_endpoint.h"
#include "core/sync/sync_json_reader.h"
#include "core/sync/sync_payload.h"
#include "core/utils/sync_codes.h"

namespace {

constexpr qsizetype kShortestRecoveryCode = 16;

bool replyOk(const SyncJson& reply) {
    if (!reply.is_object()) return false;
    const auto ok = reply.find("ok");
    return ok != reply.end() && ok->is_boolean() && ok->get<bool>();
}

}  // namespace

QString BusinessImporter::reconciliationPreferenceKey(const QString& businessId) {
    return QStringLiteral("tallymar_sync_snapshot_reconciled_v11_") + businessId;
}

Task<int> BusinessImporter::restoreFromSyncCode(QString syncCode, bool reconcileMissingSyncedRows) {
    const QString code = normalizePairingCodeInput(syncCode);
    if (code.isEmpty()) co_return 0;
    SyncBusyScope busy(hooks_.setBusy);
    const QString baseUrl = context_->options.baseUrl.trimmed();
    const QString endpoint = buildSyncEndpoint(
        baseUrl, QStringLiteral("export_business.php?app_type=") +
                     QString::fromLatin1(QUrl::toPercentEncoding(context_->options.appType)));
    context_->log(QStringLiteral("GET %1 for restore").arg(endpoint));
    const SyncHttpResponse response =
        co_await requests_.send(SyncHttpRequest::get(QUrl(endpoint), code));
    const QString text = response.text();
    requests_.logHttpResponse(QStringLiteral("restore_export"), text, response.status, code);
    if (!response.isSuccess()) {
        throw PlainException(SyncRequests::serverErrorMessage(
            text, QStringLiteral("Restore request failed (%1)").arg(response.status)));
    }
    // Read from the bytes, each object built at its full size: the text is checked UTF-8
    // already, and a snapshot is every row of the business.
    SyncJson reply = parseSyncJsonBytes(response.body);
    if (!replyOk(reply)) throw PlainException(QStringLiteral("Invalid restore payload"));
    co_return co_await importExportPayload(std::move(reply), baseUrl, code,
                                           reconcileMissingSyncedRows);
}

Task<int> BusinessImporter::restoreFromRecoveryCode(QString recoveryCode) {
    if (normalizeRecoveryCodeInput(recoveryCode).size() < kShortestRecoveryCode) co_return 0;
    SyncBusyScope busy(hooks_.setBusy);
    const QString baseUrl = context_->options.baseUrl.trimmed();
    const QString endpoint = buildSyncEndpoint(baseUrl, QStringLiteral("recover_business.php"));
    SyncJson body = SyncJson::object();
    body["recovery_code"] = syncJsonText(recoveryCode);
    body["app_type"] = syncJsonText(context_->options.appType);
    context_->log(QStringLiteral("POST %1 for recovery restore").arg(endpoint));
    const SyncHttpResponse response =
        co_await requests_.send(SyncHttpRequest::postJson(QUrl(endpoint), syncJsonBytes(body)));
    const QString text = response.text();
    // The answer may echo the recovery code: it is kept out of the log line.
    requests_.logHttpResponse(QStringLiteral("recover_business"), text, response.status,
                              recoveryCode);
    if (!response.isSuccess()) {
        throw PlainException(SyncRequests::serverErrorMessage(
            text, QStringLiteral("Recovery request failed (%1)").arg(response.status)));
    }
    SyncJson reply = parseSyncJsonBytes(response.body);
    if (!replyOk(reply)) throw PlainException(QStringLiteral("Invalid recovery payload"));
    const auto business = reply.find("business");
    std::optional<QString> code;
    if (business != reply.end() && business->is_object())
        code = syncJsonString(*business, "sync_code");
    const QString pairing = code ? normalizePairingCodeInput(*code) : QString();
    if (pairing.isEmpty())
        throw PlainException(QStringLiteral("Server did not return a pairing code"));
    co_return co_await importExportPayload(std::move(reply), baseUrl, pairing, false);
}

Task<int> BusinessImporter::importExportPayload(SyncJson reply, QString baseUrl, QString syncCode,
                                                bool reconcileMissingSyncedRows) {
    std::optional<std::vector<SnapshotTable>> tables = collectSnapshotTables(reply);
    if (!tables) co_return 0;
    // Images are downloaded before the transaction, which must not wait for the network;
    // a marker that cannot be downloaded is stored and left to the repair.
    std::vector<SnapshotTable> rows = std::move(*tables);
    for (SnapshotTable& table : rows) {
        if (syncImageColumn(table.table).isEmpty()) continue;
        for (SyncJson& row : table.rows) {
            if (!rowNamesImage(row, table.table)) continue;
            const std::optional<QString> id = syncJsonString(row, "id");
            if (!id || id->isEmpty()) continue;
            row = co_await materializeRowAssets(hooks_.assets, row, *id, baseUrl, syncCode,
                                                table.table);
        }
    }
    const auto cursorIt = reply.find("server_cursor");
    const int64_t serverCursor = cursorIt != reply.end() && cursorIt->is_number()
                                     ? syncJsonInteger(*cursorIt).value_or(0)
                                     : 0;
    // Downloads fail quietly once the engine stopped; the import then writes nothing.
    context_->throwIfHalted();
    // The rows are handed to the job, not copied: a snapshot holds every row of the business.
    const QFuture<SnapshotImportResult> importing =
        context_->db->run([rows = std::move(rows), syncCode, serverCursor,
                           reconcileMissingSyncedRows](DbSession& s) mutable {
            return importSnapshotRows(s, rows, syncCode, serverCursor, reconcileMissingSyncedRows);
        });
    const SnapshotImportResult result = co_await awaitFuture(importing);
    for (const QString& line : result.log) context_->log(line);

    for (const QString& businessId : result.importedBusinesses) {
        co_await awaitFuture(context_->db->markBusinessAsRestoredLocally(businessId));
        std::optional<QString> deviceCode;
        if (hooks_.claimDeviceCode) {
            const QFuture<std::optional<QString>> claiming =
                hooks_.claimDeviceCode(baseUrl, syncCode);
            deviceCode = co_await awaitFuture(claiming);
        }
        if (deviceCode && !deviceCode->isEmpty()) {
            co_await awaitFuture(context_->db->ensureLocalBusinessDevice(businessId, *deviceCode));
            context_->log(QStringLiteral("Claimed server device code for %1: %2")
                              .arg(businessId, *deviceCode));
        }
        if (hooks_.assets) {
            const QFuture<void> repairing =
                hooks_.assets->repairLocalAssetMarkersForBusiness(businessId, baseUrl, syncCode);
            co_await awaitFuture(repairing);
        }
    }
    if (hooks_.notifyTablesUpdated) hooks_.notifyTablesUpdated(result.touchedTables);
    co_return result.count;
}

QString BusinessImporter::lineRepairPreferenceKey(const QString& businessId) {
    return QStringLiteral("tallymar_sync_sale_lines_repaired_") + businessId;
}

Task<bool> BusinessImporter::hasSalesWithoutLines(QString businessId) {
    const QFuture<int64_t> counting = context_->db->run([businessId](DbSession& s) {
        return s.selectInt(QStringLiteral("SELECT EXISTS (SELECT 1 FROM sales s WHERE "
                                          "s.business_id = ? AND NOT EXISTS (SELECT 1 FROM "
                                          "sale_items i WHERE i.sale_id = s.id))"),
                           {businessId});
    });
    co_return co_await awaitFuture(counting) > 0;
}

bool BusinessImporter::snapshotReconciliationMayBeDue(const QString& businessId) const {
    const PreferencesStore& preferences = context_->db->preferences();
    return !preferences.getBool(reconciliationPreferenceKey(businessId)).value_or(false) ||
           !preferences.getBool(lineRepairPreferenceKey(businessId)).value_or(false);
}

Task<bool> BusinessImporter::maybeRunSnapshotReconciliation(QString businessId, QString syncCode) {
    PreferencesStore& preferences = context_->db->preferences();
    const QString key = reconciliationPreferenceKey(businessId);
    // Pulls used to skip sale lines that came before their sale and move on for good: a
    // business with sales that have no lines takes the snapshot once more to get them back.
    const QString repairKey = lineRepairPreferenceKey(businessId);
    const bool reconciled = preferences.getBool(key).value_or(false);
    if (reconciled && preferences.getBool(repairKey).value_or(false)) co_return true;
    if (reconciled && !co_await hasSalesWithoutLines(businessId)) co_return true;
    QString failure;
    try {
        const int imported = co_await restoreFromSyncCode(syncCode, true);
        if (imported < 1) co_return false;
        preferences.setBool(key, true);
        preferences.setBool(repairKey, true);
        context_->log(QStringLiteral("Completed v11 snapshot reconciliation for ") + businessId);
        co_return true;
    } catch (const std::exception& e) {
        failure = errorDisplayText(e);
    }
    context_->log(
        QStringLiteral("Deferred v11 snapshot reconciliation for %1: %2").arg(businessId, failure));
    co_return false;
}
