#include "core/sync/sync_pull.h"

#include <QUrl>

#include "core/database/daos/sale_dao.h"
#include "core/database/db_session.h"
#include "core/errors/app_exception.h"
#include "core/sync/pulled_assets.h"
#include "core/sync/sync_endpoint.h"
#include "core/sync/sync_payload.h"
#include "core/sync/sync_pull_apply.h"
#include "core/sync/sync_push_records.h"
#include "core/sync/sync_row_store.h"

namespace {

QString queryComponent(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// A usable record of the page: an object whose table and row id are text and whose payload
// is an object. Others give none.
std::optional<PulledChange> readChange(const SyncJson& record) {
    if (!record.is_object()) return std::nullopt;
    const auto table = syncJsonString(record, "table");
    const auto rowId = syncJsonString(record, "row_id");
    const auto payload = record.find("payload");
    if (!table || !rowId || payload == record.end() || !payload->is_object()) return std::nullopt;
    PulledChange change;
    change.table = *table;
    change.rowId = *rowId;
    change.isDelete =
        syncJsonString(record, "op").value_or(QString()).toLower() == QLatin1String("delete");
    change.payload = syncPayloadObject(*payload);
    return change;
}

std::optional<int64_t> integerField(const SyncJson& reply, const char* key) {
    const auto it = reply.find(key);
    if (it == reply.end() || !it->is_number()) return std::nullopt;
    return syncJsonInteger(*it);
}

// The ids the page applied per table, chunked for the tombstone marks.
const QStringList& tombstoneTables() {
    static const QStringList tables = {QStringLiteral("products"), QStringLiteral("categories"),
                                       QStringLiteral("customers"), QStringLiteral("sale_items")};
    return tables;
}

}  // namespace

int64_t SyncPuller::requestedCursor(int64_t storedCursor, bool isStartupRun) {
    const int64_t lookBack = isStartupRun ? kStartupLookBack : 0;
    return storedCursor > lookBack ? storedCursor - lookBack : 0;
}

Task<void> SyncPuller::storeCursor(QString businessId, int64_t cursor,
                                   std::optional<QString> error) {
    co_await awaitFuture(context_->db->updatePullCursorForBusiness(businessId, cursor, error));
}

Task<bool> SyncPuller::pullBusinessChanges(QString businessId, QString deviceId, bool isStartupRun,
                                           QString baseUrl, QString syncCode) {
    int64_t stored = 0;
    QString failure;
    try {
        stored = co_await awaitFuture(context_->db->lastPulledCursorForBusiness(businessId));
        co_return co_await pullOnce(businessId, deviceId, isStartupRun, baseUrl, syncCode, stored);
    } catch (const SyncStoppedError&) {
        throw;  // the stopped engine records nothing
    } catch (const std::exception& e) {
        failure = errorDisplayText(e);
    }
    context_->log(QStringLiteral("Pull failed: ") + failure);
    try {
        co_await storeCursor(businessId, stored, QStringLiteral("pull_exception"));
    } catch (const std::exception& e) {
        context_->log(QStringLiteral("Pull failure could not be recorded: ") + errorDisplayText(e));
    }
    co_return false;
}

Task<bool> SyncPuller::pullOnce(QString businessId, QString deviceId, bool isStartupRun,
                                QString baseUrl, QString syncCode, int64_t stored) {
    const int64_t requested = requestedCursor(stored, isStartupRun);
    // This device's own changes come back too: only the server's order tells which of two
    // devices' copies of a row is the newer, so every device applies the whole log in that
    // order and ends on the server's last copy.
    const QString script =
        QStringLiteral("sync_pull.php?after_cursor=%1&limit=%2&device_id=%3&app_type=%4")
            .arg(requested)
            .arg(kPageLimit)
            .arg(queryComponent(deviceId), queryComponent(context_->options.appType));
    const QString endpoint = buildSyncEndpoint(baseUrl, script);
    context_->log(QStringLiteral("GET ") + endpoint);
    const SyncHttpResponse response =
        co_await requests_.send(SyncHttpRequest::get(QUrl(endpoint), syncCode));
    const QString text = response.text();
    requests_.logHttpResponse(QStringLiteral("sync_pull"), text, response.status, syncCode);

    if (!response.isSuccess()) {
        if (co_await requests_.handleConflictResponse(text, businessId, response.status)) {
            co_await storeCursor(businessId, stored, QStringLiteral("pull_conflict_409"));
        } else if (SyncRequests::isUnknownSyncCodeResponse(text, response.status)) {
            co_await awaitFuture(context_->db->markBusinessTreePending(businessId));
            co_await storeCursor(businessId, 0,
                                 QStringLiteral("pull_unknown_sync_code_seed_pending"));
            context_->log(QStringLiteral("Server does not know sync code for business %1. Marked "
                                         "local tree pending for re-seed.")
                              .arg(businessId));
        } else {
            co_await storeCursor(businessId, stored,
                                 QStringLiteral("pull_http_%1").arg(response.status));
        }
        co_return false;
    }

    const SyncJson reply = parseSyncJson(text);
    const auto ok = reply.is_object() ? reply.find("ok") : reply.end();
    if (!reply.is_object() || ok == reply.end() || !ok->is_boolean() || !ok->get<bool>()) {
        co_await storeCursor(businessId, stored, QStringLiteral("pull_invalid_payload"));
        co_return false;
    }

    const auto reset = reply.find("reset_required");
    if (reset != reply.end() && reset->is_boolean() && reset->get<bool>()) {
        context_->log(QStringLiteral("Pull cursor for %1 predates retained history; recovering "
                                     "from a full server snapshot")
                          .arg(businessId));
        QString error = QStringLiteral("Server snapshot was empty");
        try {
            const int imported = co_await awaitFuture(hooks_.restoreFromSnapshot(syncCode));
            if (imported > 0) co_return true;
        } catch (const SyncStoppedError&) {
            throw;
        } catch (const std::exception& e) {
            error = errorDisplayText(e);
        }
        co_await storeCursor(businessId, stored, QStringLiteral("pull_snapshot_recovery_failed"));
        context_->log(QStringLiteral("Snapshot recovery failed: ") + error);
        co_return false;
    }

    const int64_t serverCursor = integerField(reply, "server_cursor").value_or(stored);
    const int64_t authEpoch = integerField(reply, "auth_epoch").value_or(0);
    const auto changes = reply.find("changes");
    if (changes != reply.end() && changes->is_array() && changes->size() > size_t(kPageLimit)) {
        // The server was asked for one page: more than that is no answer of this protocol.
        context_->log(QStringLiteral("Pull page refused: %1 changes, more than the %2 asked for")
                          .arg(changes->size())
                          .arg(kPageLimit));
        co_await storeCursor(businessId, stored, QStringLiteral("pull_invalid_payload"));
        co_return false;
    }
    if (changes == reply.end() || !changes->is_array()) {
        co_await storeCursor(businessId, serverCursor, std::nullopt);
        co_await awaitFuture(hooks_.checkAuthEpoch(businessId, authEpoch));
        co_return true;
    }
    co_return co_await applyPage(businessId, baseUrl, syncCode, *changes, stored, requested,
                                 serverCursor, authEpoch);
}

Task<PulledChange> SyncPuller::resolveAssets(PulledChange change, QString businessId,
                                             QString baseUrl, QString syncCode,
                                             bool* deferredAssets) {
    // Only a change that will be applied downloads its image: one of another business or
    // for a row that waits for upload is left to the apply step to refuse.
    const PulledChange probe = change;
    const QFuture<bool> checking = context_->db->run([businessId, probe](DbSession& s) {
        return sync_row_store::isPayloadForBusiness(s, businessId, probe.table, probe.rowId,
                                                    probe.payload) &&
               !sync_row_store::isRowPending(s, probe.table, probe.rowId);
    });
    if (!co_await awaitFuture(checking)) co_return change;
    change.payload = co_await materializeRowAssets(hooks_.assets, change.payload, change.rowId,
                                                   baseUrl, syncCode, change.table);
    if (!rowKeepsAssetMarker(change.payload, change.table)) co_return change;
    const std::string column = syncImageColumn(change.table).toStdString();
    if (change.table == QLatin1String("products")) {
        context_->log(QStringLiteral("Deferred remote products image materialization for row=") +
                      change.rowId);
    } else {
        context_->log(QStringLiteral("Deferred remote business logo materialization for row=") +
                      change.rowId);
        const QString marker =
            QString::fromStdString(change.payload[column].get<std::string>()).trimmed();
        if (hooks_.assets) hooks_.assets->setPendingBusinessLogoAssetRef(marker, businessId);
    }
    // The local image stays as it is until the download succeeds.
    change.payload.erase(column);
    *deferredAssets = true;
    co_return change;
}

Task<bool> SyncPuller::applyPage(QString businessId, QString baseUrl, QString syncCode,
                                 SyncJson changes, int64_t stored, int64_t requested,
                                 int64_t serverCursor, int64_t authEpoch) {
    SyncIdGroups applied;
    QStringList touched;
    QStringList openOrders;
    bool deferredLocal = false;
    bool deferredAssets = false;
    const auto touch = [&touched](const QStringList& tables) {
        for (const QString& table : tables) {
            if (!touched.contains(table)) touched << table;
        }
    };

    for (const SyncJson& record : changes) {
        const std::optional<PulledChange> change = readChange(record);
        if (!change) continue;
        const QDateTime now = context_->now();
        PulledChange job = *change;
        if (!job.isDelete && !syncImageColumn(job.table).isEmpty()) {
            job = co_await resolveAssets(job, businessId, baseUrl, syncCode, &deferredAssets);
        }
        context_->throwIfHalted();
        // Jobs are built before the co_await: GCC 12 destroys the temporaries of a co_await
        // expression twice.
        const QFuture<PulledChangeOutcome> applying =
            context_->db->run([businessId, job, now](DbSession& s) {
                return applyPulledChange(s, businessId, job, now);
            });
        const PulledChangeOutcome outcome = co_await awaitFuture(applying);
        for (const QString& line : outcome.log) context_->log(line);
        if (outcome.openOrderCandidate && !openOrders.contains(*outcome.openOrderCandidate)) {
            openOrders << *outcome.openOrderCandidate;
        }
        touch(outcome.touchedTables);
        if (outcome.kind == PulledChangeOutcome::Kind::applied) applied.add(job.table, job.rowId);
        if (outcome.kind == PulledChangeOutcome::Kind::deferredLocal) deferredLocal = true;
    }

    const QFuture<QStringList> reading = context_->db->run([businessId](DbSession& s) {
        QStringList ids;
        for (const ResultRow& row : s.select(QStringLiteral("SELECT id FROM sales WHERE "
                                                            "business_id = ? AND order_status = "
                                                            "'open'"),
                                             {businessId})) {
            const SqliteValue* id = row.find(QStringLiteral("id"));
            if (id && std::get_if<QString>(id)) ids << *std::get_if<QString>(id);
        }
        return ids;
    });
    const QStringList open = co_await awaitFuture(reading);
    for (const QString& id : open) {
        if (!openOrders.contains(id)) openOrders << id;
    }

    // Applied rows were marked synced together with their write, so a local edit made
    // while the page is applied is never marked away.
    const SyncIdGroups appliedIds = applied;
    const QFuture<void> marking = context_->db->run([businessId, appliedIds](DbSession& s) {
        for (const QString& table : tombstoneTables()) {
            for (const auto& [name, ids] : appliedIds.entries()) {
                if (name == table)
                    sync_row_store::markDeleteTombstonesSynced(s, businessId, table, ids);
            }
        }
    });
    co_await awaitFuture(marking);

    for (const QString& saleId : openOrders) {
        // One sale that cannot be re-totalled (a stored value the sale engine cannot read)
        // must not hold the whole business's pull back.
        try {
            const bool changed = co_await awaitFuture(
                context_->db->saleDao().reconcileOpenOrderTotals(businessId, saleId));
            if (changed) touch({QStringLiteral("sales")});
        } catch (const std::exception& e) {
            context_->log(QStringLiteral("Open order totals not reconciled for sale=%1: %2")
                              .arg(saleId, errorDisplayText(e)));
        }
    }
    if (hooks_.notifyTablesUpdated) hooks_.notifyTablesUpdated(touched);
    if (hooks_.assets) {
        const QFuture<void> repairing =
            hooks_.assets->repairLocalAssetMarkersForBusiness(businessId, baseUrl, syncCode);
        co_await awaitFuture(repairing);
    }

    // A change refused for a row that waits for upload is not asked for again: the local row
    // is the newer one, its push replaces the server's copy and comes back in a later page.
    // Holding the page for it would apply its older copies of other rows again at every pass,
    // and a till whose own rows wait again by then (a sale moves a product's stock) would
    // keep its cursor for good.
    const bool hold = deferredAssets;
    co_await storeCursor(businessId, hold ? stored : serverCursor, std::nullopt);
    context_->log(QStringLiteral("Pull applied: %1 cursor=%2 afterCursor=%3 deferred_assets=%4 "
                                 "deferred_local=%5")
                      .arg(applied.countsText())
                      .arg(serverCursor)
                      .arg(requested)
                      .arg(deferredAssets ? QStringLiteral("true") : QStringLiteral("false"),
                           deferredLocal ? QStringLiteral("true") : QStringLiteral("false")));
    co_await awaitFuture(hooks_.checkAuthEpoch(businessId, authEpoch));
    co_return true;
}
