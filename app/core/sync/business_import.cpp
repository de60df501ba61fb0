#include "core/sync/business_import.h"

#include <QFile>
#include <QTemporaryFile>
#include <QUrl>
#include <QtConcurrent>
#include <algorithm>

#include "core/database/db_session.h"
#include "core/errors/app_exception.h"
#include "core/sync/pulled_assets.h"
#include "core/sync/snapshot_import.h"
#include "core/sync/snapshot_stream.h"
#include "core/sync/sync_busy_scope.h"
#include "core/sync/sync_endpoint.h"
#include "core/sync/sync_payload.h"
#include "core/utils/sync_codes.h"

namespace {

constexpr qsizetype kShortestRecoveryCode = 16;

// The answer written to a temporary file as it arrives: a snapshot is every row of a business
// and is never held in memory.
class SnapshotSpool {
public:
    SnapshotSpool() { opened_ = file_.open(); }

    std::function<bool(const QByteArray&)> sink(std::shared_ptr<SnapshotSpool> self) {
        return [self = std::move(self)](const QByteArray& chunk) {
            if (!self->opened_ || self->failed_) return false;
            if (self->file_.write(chunk) != chunk.size()) {
                self->failed_ = true;
                return false;
            }
            self->bytes_ += chunk.size();
            return true;
        };
    }
    // After the download: the file holds the whole answer, or the reason it does not.
    void checkWritten() {
        if (!opened_ || failed_ || !file_.flush()) {
            throw PlainException(QStringLiteral(
                "There is not enough free space on this device to download the business"));
        }
    }
    QString path() const { return file_.fileName(); }
    qint64 bytes() const { return bytes_; }

private:
    QTemporaryFile file_;
    bool opened_ = false;
    bool failed_ = false;
    qint64 bytes_ = 0;
};

// Reading the file again from another thread: a handle of its own.
struct SpoolRead {
    SnapshotScan scan;
    std::vector<SyncJson> rows;
    QString error;
};

SpoolRead scanSpool(const QString& path) {
    SpoolRead out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = QStringLiteral("The downloaded business could not be read again");
        return out;
    }
    out.scan = scanSnapshot(file);
    return out;
}

std::vector<SyncJson> readSpan(const QString& path, const SnapshotSpan& span) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw PlainException(QStringLiteral("The downloaded business could not be read again"));
    }
    return readSnapshotSpan(file, span);
}

SpoolRead readSpanOffThread(const QString& path, const SnapshotSpan& span) {
    SpoolRead out;
    try {
        out.rows = readSpan(path, span);
    } catch (const std::exception& e) {
        out.error = errorDisplayText(e);
    }
    return out;
}

}  // namespace

QString BusinessImporter::reconciliationPreferenceKey(const QString& businessId) {
    return QStringLiteral("tallymar_sync_snapshot_reconciled_v11_") + businessId;
}

Task<SyncHttpResponse> BusinessImporter::download(SyncHttpRequest request,
                                                  std::shared_ptr<void> spoolHandle) {
    auto spool = std::static_pointer_cast<SnapshotSpool>(spoolHandle);
    request.bodySink = spool->sink(spool);
    request.maxBodyBytes = context_->options.maxSnapshotBytes;
    QString failure;
    try {
        SyncHttpResponse response = co_await requests_.send(std::move(request));
        if (response.isSuccess()) {
            spool->checkWritten();
            context_->log(
                QStringLiteral("Downloaded the business snapshot: %1 bytes").arg(spool->bytes()));
        }
        co_return response;
    } catch (const SyncAnswerTooLargeError& e) {
        constexpr qint64 kMiB = qint64(1) << 20;
        const qint64 limit = e.limit();
        const QString size = limit >= 1024 * kMiB && limit % (1024 * kMiB) == 0
                                 ? QStringLiteral("%1 GiB").arg(limit / (1024 * kMiB))
                                 : QStringLiteral("%1 MiB").arg(limit / kMiB);
        failure = QStringLiteral(
                      "This business is too large to download: the server's copy is larger "
                      "than %1")
                      .arg(size);
    }
    throw PlainException(failure);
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
    auto spool = std::make_shared<SnapshotSpool>();
    const SyncHttpResponse response =
        co_await download(SyncHttpRequest::get(QUrl(endpoint), code), spool);
    const QString text = response.text();
    requests_.logHttpResponse(QStringLiteral("restore_export"), text, response.status, code);
    if (!response.isSuccess()) {
        throw PlainException(SyncRequests::serverErrorMessage(
            text, QStringLiteral("Restore request failed (%1)").arg(response.status)));
    }
    SnapshotScan scan = co_await readSpooled(spool, QStringLiteral("export_business.php"));
    if (!scan.isObject || !scan.ok) throw PlainException(QStringLiteral("Invalid restore payload"));
    co_return co_await importSpooled(spool, std::move(scan), baseUrl, code,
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
    auto spool = std::make_shared<SnapshotSpool>();
    const SyncHttpResponse response =
        co_await download(SyncHttpRequest::postJson(QUrl(endpoint), syncJsonBytes(body)), spool);
    const QString text = response.text();
    // The answer may echo the recovery code: it is kept out of the log line.
    requests_.logHttpResponse(QStringLiteral("recover_business"), text, response.status,
                              recoveryCode);
    if (!response.isSuccess()) {
        throw PlainException(SyncRequests::serverErrorMessage(
            text, QStringLiteral("Recovery request failed (%1)").arg(response.status)));
    }
    SnapshotScan scan = co_await readSpooled(spool, QStringLiteral("recover_business.php"));
    if (!scan.isObject || !scan.ok)
        throw PlainException(QStringLiteral("Invalid recovery payload"));
    std::optional<QString> code;
    if (scan.business && scan.business->is_object())
        code = syncJsonString(*scan.business, "sync_code");
    const QString pairing = code ? normalizePairingCodeInput(*code) : QString();
    if (pairing.isEmpty())
        throw PlainException(QStringLiteral("Server did not return a pairing code"));
    co_return co_await importSpooled(spool, std::move(scan), baseUrl, pairing, false);
}

Task<SnapshotScan> BusinessImporter::readSpooled(std::shared_ptr<void> spoolHandle,
                                                 QString script) {
    auto spool = std::static_pointer_cast<SnapshotSpool>(spoolHandle);
    const QString path = spool->path();
    // Read off the main thread: a snapshot may be hundreds of megabytes.
    const QFuture<SpoolRead> scanning = QtConcurrent::run([path] { return scanSpool(path); });
    SpoolRead read = co_await awaitFuture(scanning);
    context_->throwIfHalted();
    if (!read.error.isEmpty()) throw PlainException(read.error);
    if (read.scan.outcome == SnapshotScan::Outcome::tooDeep) {
        const QString refusal = syncJsonTooDeepRefusal(script);
        context_->log(refusal);
        throw PlainException(refusal);
    }
    if (read.scan.outcome != SnapshotScan::Outcome::read) read.scan.isObject = false;
    co_return std::move(read.scan);
}

Task<int> BusinessImporter::importSpooled(std::shared_ptr<void> spoolHandle, SnapshotScan scan,
                                          QString baseUrl, QString syncCode,
                                          bool reconcileMissingSyncedRows) {
    auto spool = std::static_pointer_cast<SnapshotSpool>(spoolHandle);
    if (!scan.tablesIsObject) co_return 0;
    const QString path = spool->path();
    // Images are downloaded before the jobs, which must not wait for the network; a marker
    // that cannot be downloaded is stored and left to the repair.
    auto businesses = std::make_shared<std::vector<SyncJson>>(std::move(scan.businesses));
    for (SyncJson& row : *businesses) {
        if (!rowNamesImage(row, QStringLiteral("businesses"))) continue;
        const std::optional<QString> id = syncJsonString(row, "id");
        if (!id || id->isEmpty()) continue;
        row = co_await materializeRowAssets(hooks_.assets, row, *id, baseUrl, syncCode,
                                            QStringLiteral("businesses"));
    }
    const int64_t serverCursor = scan.serverCursor && scan.serverCursor->is_number()
                                     ? syncJsonInteger(*scan.serverCursor).value_or(0)
                                     : 0;
    // Downloads fail quietly once the engine stopped; the import then writes nothing.
    context_->throwIfHalted();
    auto state = std::make_shared<SnapshotImport>();
    state->syncCode = syncCode;
    const auto flushLog = [this, state] {
        for (const QString& line : state->log) context_->log(line);
        state->log.clear();
    };
    const QFuture<void> choosing = context_->db->run(
        [state, businesses](DbSession& s) { state->chooseBusiness(s, *businesses); });
    co_await awaitFuture(choosing);

    // A few hundred rows per job: the till's own writes wait for one batch at most. The next
    // batch is read from the file while the database writes this one.
    const auto readAhead = [path](const SnapshotSpan& span) {
        return QtConcurrent::run(
            [path, span] { return std::make_shared<SpoolRead>(readSpanOffThread(path, span)); });
    };
    QFuture<std::shared_ptr<SpoolRead>> next;
    if (!scan.spans.empty()) next = readAhead(scan.spans.front());
    for (size_t k = 0; k < scan.spans.size(); ++k) {
        const SnapshotSpan span = scan.spans[k];
        const std::shared_ptr<SpoolRead> read = co_await awaitFuture(next);
        if (k + 1 < scan.spans.size()) next = readAhead(scan.spans[k + 1]);
        if (!read->error.isEmpty()) throw PlainException(read->error);
        if (!syncImageColumn(span.table).isEmpty()) {
            for (SyncJson& row : read->rows) {
                if (!rowNamesImage(row, span.table)) continue;
                const std::optional<QString> id = syncJsonString(row, "id");
                if (!id || id->isEmpty()) continue;
                row = co_await materializeRowAssets(hooks_.assets, row, *id, baseUrl, syncCode,
                                                    span.table);
            }
        }
        context_->throwIfHalted();
        const QFuture<void> writing = context_->db->run(
            [state, read, span](DbSession& s) { state->importRows(s, span.table, read->rows); });
        co_await awaitFuture(writing);
        flushLog();
    }
    context_->throwIfHalted();
    const QFuture<void> finishing = context_->db->run(
        [state, businesses, serverCursor, reconcileMissingSyncedRows](DbSession& s) {
            state->finish(s, *businesses, serverCursor, reconcileMissingSyncedRows);
        });
    co_await awaitFuture(finishing);
    flushLog();

    for (const QString& businessId : state->importedBusinesses) {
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
    if (hooks_.notifyTablesUpdated) hooks_.notifyTablesUpdated(state->touchedTables);
    co_return state->count;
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
    const auto deferral = deferrals_.find(businessId);
    if (deferral != deferrals_.end() && context_->elapsedMs() < deferral->second.retryAtMs) {
        return false;
    }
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
    QString failure = QStringLiteral("Server snapshot was empty");
    try {
        const int imported = co_await restoreFromSyncCode(syncCode, true);
        if (imported >= 1) {
            preferences.setBool(key, true);
            preferences.setBool(repairKey, true);
            deferrals_.erase(businessId);
            context_->log(QStringLiteral("Completed v11 snapshot reconciliation for ") +
                          businessId);
            co_return true;
        }
    } catch (const SyncStoppedError&) {
        throw;
    } catch (const std::exception& e) {
        failure = errorDisplayText(e);
    }
    Deferral& deferral = deferrals_[businessId];
    const qint64 delay = std::min(kReconciliationRetryMaxMs,
                                  kReconciliationRetryMs << std::min(deferral.failures, 20));
    ++deferral.failures;
    deferral.retryAtMs = context_->elapsedMs() + delay;
    context_->log(QStringLiteral("Deferred v11 snapshot reconciliation for %1: %2 (next try in "
                                 "%3 s)")
                      .arg(businessId, failure)
                      .arg(delay / 1000));
    co_return false;
}

std::optional<QString> BusinessImporter::reconciliationDeferral(const QString& businessId) const {
    const auto deferral = deferrals_.find(businessId);
    if (deferral == deferrals_.end()) return std::nullopt;
    return QStringLiteral("snapshot_reconciliation_deferred");
}
