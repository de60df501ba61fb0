#include "core/sync/snapshot_import.h"

#include <QHash>
#include <QSet>
#include <map>

#include "core/database/db_session.h"
#include "core/database/sql_id_slices.h"
#include "core/database/sqlite/sqlite_statement.h"
#include "core/database/sync_bookkeeping.h"
#include "core/database/sync_changed_columns.h"
#include "core/sync/sync_payload.h"
#include "core/sync/sync_pull_apply.h"
#include "core/sync/sync_row_store.h"

namespace {

using IdsByTable = std::map<QString, QSet<QString>>;

const QStringList& reconciledTables() {
    static const QStringList tables = {QStringLiteral("customers"), QStringLiteral("products"),
                                       QStringLiteral("categories"),
                                       QStringLiteral("restaurant_tables")};
    return tables;
}

QStringList selectTexts(DbSession& s, const QString& sql, const std::vector<SqliteValue>& args) {
    QStringList out;
    for (const ResultRow& row : s.select(sql, args)) {
        const SqliteValue* value = row.values().empty() ? nullptr : &row.values().front();
        if (value && std::get_if<QString>(value)) out << *std::get_if<QString>(value);
    }
    return out;
}

// Synced local rows the snapshot no longer holds; rows waiting for upload stay.
void removeMissingSyncedRows(DbSession& s, const QString& businessId, const IdsByTable& ids) {
    const QString synced = QStringLiteral("synced");
    for (const QString& table : reconciledTables()) {
        const auto it = ids.find(table);
        const QSet<QString> kept = it == ids.end() ? QSet<QString>() : it->second;
        QStringList gone;
        for (const QString& id :
             selectTexts(s,
                         QStringLiteral("SELECT id FROM %1 WHERE business_id = ? AND "
                                        "sync_status = ? ORDER BY rowid")
                             .arg(table),
                         {businessId, synced})) {
            if (!kept.contains(id)) gone << id;
        }
        executeForIdSlices(
            s,
            QStringLiteral("DELETE FROM %1 WHERE business_id = ? AND sync_status = ? AND id")
                .arg(table),
            {businessId, synced}, gone);
    }
}

void recomputeStock(DbSession& s, const QString& businessId) {
    // The recomputation would turn every synced product pending through its update
    // trigger; stock never travels, so those products stay synced.
    const QStringList synced =
        selectTexts(s,
                    QStringLiteral("SELECT id FROM products WHERE business_id = ? AND "
                                   "sync_status = 'synced' ORDER BY rowid"),
                    {businessId});
    const QString recomputed = QStringLiteral(
        "COALESCE((SELECT CASE WHEN SUM(sa.quantity_delta) < 0 THEN 0 ELSE "
        "SUM(sa.quantity_delta) END FROM stock_adjustments sa WHERE sa.business_id = "
        "products.business_id AND sa.product_id = products.id), 0)");
    // A product whose stock is right already is left alone: rewriting it would run its
    // triggers for nothing, turn a refused row pending and flag a row handed out for a push
    // as edited.
    const int recomputedProducts =
        s.execute(QStringLiteral("UPDATE products SET stock_qty = %1 WHERE business_id = ? AND "
                                 "stock_qty IS NOT %1")
                      .arg(recomputed),
                  {businessId});
    // No product changed, so no trigger turned one pending.
    if (recomputedProducts > 0) {
        executeForIdSlices(
            s,
            QStringLiteral("UPDATE products SET sync_status = 'synced' WHERE sync_status = "
                           "'pending' AND id"),
            {}, synced);
    }
    sync_changed_columns::forgetSynced(s, QStringLiteral("products"), synced);
}

// What this device holds of every row of a table, read in one statement rather than once per
// snapshot row: whether it exists, its sync status and its business (sale lines and payments
// through their sale). The table name is one of the synchronised tables'.
using LocalRows = QHash<QString, sync_row_store::LocalRow>;

LocalRows readLocalRows(DbSession& s, const QString& table) {
    LocalRows rows;
    s.forEachStatementRow(sync_row_store::localRowsSelect(table), {},
                          [&](const SqliteStatement& row) {
                              if (row.columnIsText(0))
                                  rows.insert(row.columnText(0), sync_row_store::localRowOf(row));
                          });
    return rows;
}

// The stored values of every row of a table, by id, in the places of the table's shape: a
// snapshot row that holds them all already is left as it is without a statement of its own.
using StoredRows = QHash<QString, std::vector<SqliteValue>>;

StoredRows readStoredRows(DbSession& s, const SyncTableShape& shape) {
    StoredRows rows;
    const int id = int(shape.columns.indexOf(QStringLiteral("id")));
    if (id < 0) return rows;
    QStringList quoted;
    for (const QString& column : shape.columns)
        quoted << QLatin1Char('"') + column + QLatin1Char('"');
    s.forEachStatementRow(
        QStringLiteral("SELECT %1 FROM \"%2\"").arg(quoted.join(QStringLiteral(", ")), shape.table),
        {}, [&](const SqliteStatement& row) {
            if (!row.columnIsText(id)) return;
            std::vector<SqliteValue> values;
            values.reserve(size_t(shape.columns.size()));
            for (int i = 0; i < int(shape.columns.size()); ++i) values.push_back(row.column(i));
            rows.insert(row.columnText(id), std::move(values));
        });
    return rows;
}

// Whether writing the row would change nothing: every value it gives is the one stored,
// of the same kind (a value SQLite would only take as equal after a conversion is written
// as before).
bool holdsAlready(const SyncUpsertBuild& build, const std::vector<SqliteValue>& stored) {
    if (build.outcome != SyncUpsertBuild::Outcome::statement) return false;
    const SyncUpsertStatement& statement = build.statement;
    for (size_t i = 0; i < statement.args.size(); ++i) {
        const size_t place = size_t(statement.columnPlaces[i]);
        if (place >= stored.size() || !(stored[place] == statement.args[i])) return false;
    }
    return true;
}

// The business the snapshot is imported for: the local one that holds this pairing code (a
// pull or reconciliation of a business on this device), else the snapshot's first business
// that is none of this device's businesses (a join or a recovery). A snapshot row naming
// another business of the device never makes it the one imported.
std::optional<QString> importedBusiness(DbSession& s, const std::vector<SnapshotTable>& tables,
                                        const QString& syncCode) {
    const QStringList local = selectTexts(
        s, QStringLiteral("SELECT id FROM businesses WHERE sync_code = ? ORDER BY rowid LIMIT 1"),
        {syncCode});
    if (!local.isEmpty()) return local.front();
    for (const SnapshotTable& table : tables) {
        if (table.table != QLatin1String("businesses")) continue;
        for (const SyncJson& row : table.rows) {
            const std::optional<QString> id = syncJsonString(row, "id");
            if (id && !id->isEmpty() && !sync_row_store::rowExists(s, table.table, *id)) return id;
        }
    }
    return std::nullopt;
}

// Sale lines and payments are judged by their sale, so they are written after every other
// table: a sale the snapshot brings is local by then.
std::vector<SnapshotTable*> inWritingOrder(std::vector<SnapshotTable>& tables) {
    std::vector<SnapshotTable*> ordered;
    for (SnapshotTable& table : tables) {
        if (!sync_row_store::isSaleLine(table.table)) ordered.push_back(&table);
    }
    for (SnapshotTable& table : tables) {
        if (sync_row_store::isSaleLine(table.table)) ordered.push_back(&table);
    }
    return ordered;
}

void addOnce(QStringList& list, const QString& value) {
    if (!list.contains(value)) list << value;
}

}  // namespace

std::optional<std::vector<SnapshotTable>> collectSnapshotTables(SyncJson& reply) {
    if (!reply.is_object()) return std::nullopt;
    const auto tables = reply.find("tables");
    if (tables == reply.end() || !tables->is_object()) return std::nullopt;
    std::vector<SnapshotTable> out;
    for (auto it = tables->begin(); it != tables->end(); ++it) {
        if (!it.value().is_array()) continue;
        SnapshotTable table{QString::fromStdString(it.key()), {}};
        table.rows.reserve(it.value().size());
        for (SyncJson& row : it.value()) {
            if (row.is_object()) table.rows.push_back(std::move(row));
        }
        out.push_back(std::move(table));
    }
    return out;
}

SnapshotImportResult importSnapshotRows(DbSession& s, std::vector<SnapshotTable>& tables,
                                        const QString& syncCode, int64_t serverCursor,
                                        bool reconcileMissingSyncedRows) {
    return s.transaction([&] {
        SnapshotImportResult result;
        IdsByTable snapshotIds;
        const std::optional<QString> business = importedBusiness(s, tables, syncCode);
        for (SnapshotTable* ordered : inWritingOrder(tables)) {
            SnapshotTable& table = *ordered;
            const SyncTableShape* shape = syncTableShape(table.table);
            const bool known = shape != nullptr;
            LocalRows locals;
            StoredRows stored;
            if (known) {
                locals = readLocalRows(s, shape->table);
                stored = readStoredRows(s, *shape);
            }
            // Synced rows the snapshot holds as they are, whose leftover entry of changed
            // columns is dropped for them all at once.
            QStringList unchanged;
            for (SyncJson& row : table.rows) {
                if (!row.contains("id")) continue;
                const std::optional<QString> id = syncJsonString(row, "id");
                if (known && (!id || id->isEmpty())) {
                    // No row of this device can be told apart or checked without its id.
                    result.log
                        << QStringLiteral("Skip restore row for %1: id missing").arg(table.table);
                    continue;
                }
                // The local copy is read once per row: whether it waits for upload, which
                // business it belongs to and whether it is synced already all come from it.
                sync_row_store::LocalRow local;
                if (id && !id->isEmpty()) {
                    snapshotIds[table.table].insert(*id);
                    if (known) local = locals.value(*id);
                    if (known && local.isPending()) continue;
                    // Only rows of the business imported, checked as the pull checks them.
                    if (known && (!business || !sync_row_store::isPayloadForBusiness(
                                                   s, *business, table.table, *id, row, local))) {
                        result.log << QStringLiteral(
                                          "Skipping snapshot row of another "
                                          "business for table=%1 row=%2")
                                          .arg(table.table, *id);
                        continue;
                    }
                    if (table.table == QLatin1String("businesses")) {
                        addOnce(result.importedBusinesses, *id);
                        row["sync_enabled"] = true;
                        row["sync_code"] = syncCode.toStdString();
                    }
                }
                row["sync_status"] = "synced";
                if (known && id && local.exists && local.status == QLatin1String("synced")) {
                    const auto held = stored.constFind(*id);
                    if (held != stored.constEnd() &&
                        holdsAlready(buildSyncUpsert(table.table, row), *held)) {
                        unchanged << *id;
                        addOnce(result.touchedTables, table.table);
                        ++result.count;
                        continue;
                    }
                }
                // Written from the server, so nothing of it needs pushing back: a new row is
                // inserted synced, a row the snapshot leaves as it is is not rewritten, and
                // only a row it changed is marked again.
                const auto written =
                    known && id ? sync_row_store::writeServerRow(s, table.table, *id, row, local)
                                : sync_row_store::upsertFromPayload(s, table.table, row);
                if (known && id && written == sync_row_store::UpsertResult::written) {
                    // A later row of the same id in the snapshot finds this one, and is
                    // compared with it by the statement.
                    stored.remove(*id);
                    local.exists = true;
                    local.status = QStringLiteral("synced");
                    if (!local.business) local.business = business;
                    locals.insert(*id, local);
                }
                if (written == sync_row_store::UpsertResult::skippedUnknownTable) {
                    result.log << QStringLiteral("Skip restore for unknown table: ") + table.table;
                } else if (written == sync_row_store::UpsertResult::skippedIdMissing) {
                    result.log
                        << QStringLiteral("Skip restore row for %1: id missing").arg(table.table);
                }
                if (known) addOnce(result.touchedTables, table.table);
                ++result.count;
            }
            if (known) sync_changed_columns::forgetSynced(s, shape->table, unchanged);
        }
        for (const QString& businessId : result.importedBusinesses) {
            // Sale lines kept aside for a sale the snapshot brought.
            for (const auto& [change, outcome] :
                 applyArrivedParkedChanges(s, businessId, s.clock().now())) {
                result.log << outcome.log;
                for (const QString& table : outcome.touchedTables) {
                    addOnce(result.touchedTables, table);
                }
            }
            if (reconcileMissingSyncedRows) removeMissingSyncedRows(s, businessId, snapshotIds);
            recomputeStock(s, businessId);
            addOnce(result.touchedTables, QStringLiteral("products"));
            if (serverCursor >= 1) {
                SyncBookkeeping::updatePullCursorForBusiness(s, businessId, serverCursor,
                                                             std::nullopt);
                result.log << QStringLiteral(
                                  "Set pull cursor to server_cursor=%1 after restore "
                                  "for %2")
                                  .arg(serverCursor)
                                  .arg(businessId);
            }
        }
        return result;
    });
}
