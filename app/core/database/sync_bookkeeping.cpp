#include "core/database/sync_bookkeeping.h"

#include <QHash>

#include "core/database/db_session.h"
#include "core/database/schema/companions/sync_states_companion.h"
#include "core/database/schema_creation.h"
#include "core/database/sql_id_slices.h"
#include "core/database/sqlite/sqlite_statement.h"
#include "core/database/sync_changed_columns.h"
#include "core/database/sync_push_guard.h"
#include "core/database/sync_replaced_values.h"
#include "core/database/sync_unanswered_pushes.h"
#include "core/errors/app_exception.h"
#include "core/utils/id_generator.h"
#include "core/utils/money_minor_units.h"

namespace {

// One select of the pending rows. A joined table takes its business from its sale.
struct PendingSelect {
    const char* table;
    QStringList columns;
    QStringList moneyColumns;
    bool joinsSale = false;
};

const std::vector<PendingSelect>& pendingSelects() {
    static const std::vector<PendingSelect> selects = {
        {"businesses",
         {"id",
          "name",
          "logo",
          "phone",
          "address",
          "currency",
          "block_sale_when_out_of_stock",
          "allow_credit_sales",
          "discount_enabled",
          "discount_mode",
          "discount_value",
          "tax_percent",
          "service_charge_percent",
          "min_stock_quantity_alert",
          "sync_enabled",
          "sync_code",
          "recovery_code_hash",
          "recovery_code_acknowledged_at",
          "created_at",
          "sync_status"},
         {"discount_value"}},
        {"business_devices", {"id", "business_id", "device_code", "created_at", "sync_status"}, {}},
        {"payment_methods",
         {"id", "business_id", "name", "sort_order", "deleted_at", "sync_status"},
         {}},
        {"categories", {"id", "business_id", "name", "icon_name", "created_at", "sync_status"}, {}},
        {"restaurant_tables",
         {"id", "business_id", "name", "table_number", "capacity", "is_active", "created_at",
          "sync_status"},
         {}},
        {"products",
         {"id", "business_id", "name", "description", "price", "cost_price", "stock_qty", "sku",
          "barcode", "image", "category_id", "is_available", "is_service", "tracks_stock",
          "created_at", "updated_at", "sync_status"},
         {"price", "cost_price"}},
        {"staff_users",
         {"id", "business_id", "display_name", "role", "pin_salt", "pin_hash", "is_active",
          "created_at", "sync_status"},
         {}},
        {"customers",
         {"id", "business_id", "name", "phone", "email", "note", "is_walk_in", "created_at",
          "sync_status"},
         {}},
        {"sales",
         {"id",
          "business_id",
          "total_amount",
          "discount_amount",
          "service_charge_amount",
          "tax_amount",
          "final_amount",
          "payment_method",
          "created_at",
          "user_id",
          "device_id",
          "device_code",
          "device_sequence",
          "sale_number",
          "refunded_at",
          "customer_id",
          "sale_type",
          "paid_amount",
          "balance_amount",
          "payment_status",
          "order_status",
          "table_name",
          "table_number",
          "sync_status"},
         {"total_amount", "discount_amount", "service_charge_amount", "tax_amount", "final_amount",
          "paid_amount", "balance_amount"}},
        {"sale_payment_splits",
         {"id", "sale_id", "method_name", "amount", "sync_status"},
         {"amount"},
         true},
        {"sale_items",
         {"id", "sale_id", "product_id", "quantity", "price", "total", "item_status",
          "sync_status"},
         {"price", "total"},
         true},
        {"stock_adjustments",
         {"id", "business_id", "product_id", "quantity_delta", "reason_code", "note", "created_at",
          "user_id", "sync_status"},
         {}},
        {"expenses",
         {"id", "business_id", "category", "amount", "note", "expense_date", "payment_method",
          "user_id", "created_at", "updated_at", "deleted_at", "sync_status"},
         {"amount"}},
        {"sync_tombstones",
         {"id", "business_id", "target_table", "target_row_id", "deleted_at", "sync_status"},
         {}},
    };
    return selects;
}

QString businessKeyOf(const QString& table) {
    return table == QLatin1String("businesses") ? QStringLiteral("id")
                                                : QStringLiteral("business_id");
}

// The literal "<> 'synced'" lets SQLite use the partial indexes of unsynced rows (a
// bound IN list alone cannot show that a row is in them); it admits the same rows.
// How a pending-rows clause names its row and binds its values. A statement per table binds
// them in order; a statement over every table names each table's row apart and binds the
// values once, as ?1, ?2 and ?3.
struct PendingClauseNames {
    QString row = QStringLiteral("t");
    QString business = QStringLiteral("?");
    QString statuses = QStringLiteral("?, ?");
};

QString pendingRowsFrom(const PendingSelect& select, const PendingClauseNames& names = {}) {
    const QString table = QString::fromLatin1(select.table);
    if (select.joinsSale) {
        return QStringLiteral(
                   "FROM %1 %2 INNER JOIN sales s ON s.id = %2.sale_id "
                   "WHERE s.business_id = %3 AND %2.sync_status IN (%4) "
                   "AND %2.sync_status <> 'synced'")
            .arg(table, names.row, names.business, names.statuses);
    }
    return QStringLiteral(
               "FROM %1 %2 WHERE %2.%3 = %4 AND %2.sync_status IN (%5) "
               "AND %2.sync_status <> 'synced'")
        .arg(table, names.row, businessKeyOf(table), names.business, names.statuses);
}

// A table's pending read and the statement that records the same rows as handed out, both
// made once: the push reads all 14 tables on every pass.
struct PendingQuery {
    const PendingSelect* select;
    QString table;
    QString businessKey;
    QString readSql;
    QString recordSql;
    // The first rows of the read with an id, and their hand-out record; both bind a limit last.
    QString firstReadSql;
    QString firstRecordSql;
};

QString pairKey(const QString& table, const QString& id) { return table + QChar(0) + id; }

// The first rows of the read picked by rowid alone, which the partial index of unsynced rows
// answers without visiting the table; only those rows are then read whole. Sorting every
// waiting row whole to keep the first few would cost as much as the full read on every pass
// while a large backlog drains.
QString firstRowsFrom(const PendingSelect& select, const QString& where) {
    const QString table = QString::fromLatin1(select.table);
    const QString from = select.joinsSale
                             ? QStringLiteral("FROM %1 t INNER JOIN sales s ON s.id = t.sale_id")
                             : QStringLiteral("FROM %1 t");
    return from.arg(table) +
           QStringLiteral(
               " WHERE t.rowid IN (SELECT t.rowid %1 AND t.id IS NOT NULL ORDER BY "
               "t.rowid LIMIT ?)")
               .arg(where);
}

const std::vector<PendingQuery>& pendingQueries() {
    static const std::vector<PendingQuery> queries = [] {
        std::vector<PendingQuery> out;
        for (const PendingSelect& select : pendingSelects()) {
            const QString table = QString::fromLatin1(select.table);
            QStringList columns;
            for (const QString& c : select.columns) columns << QStringLiteral("t.%1 AS %1").arg(c);
            if (select.joinsSale) columns << QStringLiteral("s.business_id AS business_id");
            const QString where = pendingRowsFrom(select);
            out.push_back(
                {&select, table,
                 select.joinsSale ? QStringLiteral("business_id") : businessKeyOf(table),
                 QStringLiteral("SELECT %1 %2 ORDER BY t.rowid")
                     .arg(columns.join(QStringLiteral(", ")), where),
                 // The rows the read hands out: those with an id (their business is the
                 // bound one). Recording one again clears its edit flag.
                 sync_push_guard::recordHandedOutSql(where +
                                                     QStringLiteral(" AND t.id IS NOT NULL")),
                 QStringLiteral("SELECT %1 %2 ORDER BY t.rowid")
                     .arg(columns.join(QStringLiteral(", ")), firstRowsFrom(select, where)),
                 sync_push_guard::recordHandedOutSql(firstRowsFrom(select, where))});
        }
        return out;
    }();
    return queries;
}

// A stored amount as major units; a REAL found in the column is cut to whole minor units.
SqliteValue majorUnits(const SqliteValue& stored) {
    if (const auto* i = std::get_if<int64_t>(&stored)) return fromMinorUnits(*i);
    if (const auto* d = std::get_if<double>(&stored)) return fromMinorUnits(int64_t(*d));
    return stored;
}

QString textOrEmpty(const SqliteValue* value) {
    if (!value) return {};
    if (const auto* text = std::get_if<QString>(value)) return *text;
    if (const auto* i = std::get_if<int64_t>(value)) return QString::number(*i);
    return {};
}

// The tree mark: each table's rows of the business, parents first.
const std::vector<std::pair<const char*, const char*>>& treeMarkStatements() {
    static const std::vector<std::pair<const char*, const char*>> statements = {
        {"businesses", "id = ?"},
        {"business_devices", "business_id = ?"},
        {"payment_methods", "business_id = ?"},
        {"categories", "business_id = ?"},
        {"restaurant_tables", "business_id = ?"},
        {"customers", "business_id = ?"},
        {"products", "business_id = ?"},
        {"staff_users", "business_id = ?"},
        {"sales", "business_id = ?"},
        {"sale_payment_splits", "sale_id IN (SELECT id FROM sales WHERE business_id = ?)"},
        {"sale_items", "sale_id IN (SELECT id FROM sales WHERE business_id = ?)"},
        {"stock_adjustments", "business_id = ?"},
        {"expenses", "business_id = ?"},
        {"sync_tombstones", "business_id = ?"},
    };
    return statements;
}

// Children before the rows they refer to: foreign keys are not enforced, so nothing
// cascades by itself.
const QStringList& wipeOrder() {
    static const QStringList tables = {
        QStringLiteral("sale_payment_splits"),
        QStringLiteral("sale_items"),
        QStringLiteral("sales"),
        QStringLiteral("stock_adjustments"),
        QStringLiteral("sync_tombstones"),
        QStringLiteral("sync_parked_changes"),
        QStringLiteral("sync_changed_columns"),
        QStringLiteral("product_import_journal"),
        QStringLiteral("set_aside_payments"),
        QStringLiteral("business_devices"),
        QStringLiteral("sync_states"),
        QStringLiteral("payment_methods"),
        QStringLiteral("products"),
        QStringLiteral("categories"),
        QStringLiteral("customers"),
        QStringLiteral("restaurant_tables"),
        QStringLiteral("expenses"),
        QStringLiteral("staff_users"),
        QStringLiteral("businesses"),
    };
    return tables;
}

void upsertSyncState(DbSession& s, const QString& businessId, int64_t cursor,
                     const std::optional<QDateTime>& pullAt, const std::optional<QDateTime>& pushAt,
                     const std::optional<QString>& error, int64_t epoch) {
    SyncStatesCompanion::Fields f;
    f.businessId = businessId;
    f.lastPulledCursor = cursor;
    f.lastPullAt = pullAt;
    f.lastPushAt = pushAt;
    f.lastError = error;
    f.lastKnownAuthEpoch = epoch;
    s.upsert(SyncStatesCompanion(std::move(f)));
}

}  // namespace

const QStringList& SyncBookkeeping::markableTables() {
    static const QStringList tables = QStringList(syncPendingTriggerTables())
                                      << QStringLiteral("sync_tombstones");
    return tables;
}

namespace {

// Where a pending read's columns are: the id, the business, and which hold money.
struct ReadColumns {
    std::shared_ptr<const std::vector<QString>> names;
    int id = -1;
    int business = -1;
    std::vector<bool> money;
};

ReadColumns readColumnsOf(const SqliteStatement& row, const PendingQuery& query) {
    ReadColumns columns;
    columns.names = row.columnNames();
    const std::vector<QString>& names = *columns.names;
    for (size_t i = 0; i < names.size(); ++i) {
        // The first of a repeated name, as a look-up by name finds it.
        if (columns.id < 0 && names[i] == QLatin1String("id")) columns.id = int(i);
        if (columns.business < 0 && names[i] == query.businessKey) columns.business = int(i);
        columns.money.push_back(query.select->moneyColumns.contains(names[i]));
    }
    return columns;
}

// Reads the pending rows of `queries` in that order, at most `limit` of them when one is
// given, and records them as handed out.
std::vector<PendingSyncRow> readPendingRows(DbSession& s, const QString& businessId,
                                            const std::vector<const PendingQuery*>& queries,
                                            std::optional<size_t> limit) {
    sync_push_guard::ensure(s);
    const std::vector<SqliteValue> args = {businessId, syncStatusName(SyncStatus::pending),
                                           syncStatusName(SyncStatus::failed)};
    std::vector<PendingSyncRow> out;
    QHash<QString, size_t> read;
    // One snapshot for all 14 selects, so parents and the rows that refer to them are read
    // as of one moment; it also saves a commit per hand-out record.
    s.transaction([&] {
        for (const PendingQuery* query : queries) {
            if (limit && out.size() >= *limit) break;
            const size_t firstOfTable = out.size();
            std::vector<SqliteValue> bound = args;
            if (limit) bound.push_back(int64_t(*limit - out.size()));
            // Read straight from the statement: a pass reads hundreds of rows, and a result
            // row made of each first would be copied once more into the pending row.
            ReadColumns columns;
            s.forEachStatementRow(
                limit ? query->firstReadSql : query->readSql, bound,
                [&](const SqliteStatement& row) {
                    if (!columns.names) columns = readColumnsOf(row, *query);
                    const std::vector<QString>& names = *columns.names;
                    if (columns.id < 0 || columns.business < 0 || row.columnIsNull(columns.id) ||
                        row.columnIsNull(columns.business)) {
                        return;
                    }
                    PendingSyncRow pending{query->table, {}, {}};
                    pending.values.reserve(names.size());
                    for (size_t i = 0; i < names.size(); ++i) {
                        SqliteValue value = row.column(int(i));
                        pending.values.emplace_back(
                            names[i], columns.money[i] ? majorUnits(value) : std::move(value));
                    }
                    pending.id = textOrEmpty(&pending.values[size_t(columns.id)].second);
                    out.push_back(std::move(pending));
                    read.insert(pairKey(query->table, out.back().id), out.size() - 1);
                });
            if (query->table != QLatin1String("sync_tombstones")) {
                // Looked up by key for the rows just read: a pass reads the first few hundred
                // of a backlog, and matching the entries against every waiting row would cost
                // as much as reading them all.
                QStringList ids;
                for (size_t i = firstOfTable; i < out.size(); ++i) ids << out[i].id;
                forEachIdSlice(ids, [&](const QStringList& slice) {
                    std::vector<SqliteValue> keys = {query->table};
                    for (const QString& id : slice) keys.emplace_back(id);
                    for (const ResultRow& entry :
                         s.select(QStringLiteral("SELECT row_id, columns FROM "
                                                 "sync_changed_columns WHERE target_table = ? "
                                                 "AND row_id IN (%1)")
                                      .arg(sqlPlaceholders(slice.size())),
                                  keys)) {
                        const auto place = read.constFind(pairKey(
                            query->table, textOrEmpty(entry.find(QStringLiteral("row_id")))));
                        if (place == read.constEnd()) continue;
                        out[*place].changedColumns = sync_changed_columns::parse(
                            textOrEmpty(entry.find(QStringLiteral("columns"))));
                    }
                });
            }
            std::vector<SqliteValue> recordArgs = {query->table, args[0], args[1], args[2]};
            if (limit) recordArgs.push_back(bound.back());
            s.execute(limit ? query->firstRecordSql : query->recordSql, recordArgs);
        }
    });
    return out;
}

}  // namespace

std::vector<PendingSyncRow> SyncBookkeeping::pendingSyncRowsForBusiness(DbSession& s,
                                                                        const QString& businessId) {
    std::vector<const PendingQuery*> queries;
    for (const PendingQuery& query : pendingQueries()) queries.push_back(&query);
    return readPendingRows(s, businessId, queries, std::nullopt);
}

std::vector<PendingSyncRow> SyncBookkeeping::firstPendingSyncRowsForBusiness(
    DbSession& s, const QString& businessId, const QStringList& tableOrder, size_t limit) {
    std::vector<const PendingQuery*> queries;
    for (const QString& table : tableOrder) {
        for (const PendingQuery& query : pendingQueries()) {
            if (query.table == table) queries.push_back(&query);
        }
    }
    for (const PendingQuery& query : pendingQueries()) {
        if (!tableOrder.contains(query.table)) queries.push_back(&query);
    }
    return readPendingRows(s, businessId, queries, limit);
}

namespace {

// The pending rows of one table with the business, the pending and the failed status bound
// as ?1, ?2 and ?3, so that one statement can ask the same of every table; each table under
// an alias of its own, which keeps the statement's plan readable table by table.
QString numberedPendingRowsFrom(const PendingSelect& select) {
    const QString row = QStringLiteral("t_") + QString::fromLatin1(select.table);
    return pendingRowsFrom(select, {row, QStringLiteral("?1"), QStringLiteral("?2, ?3")}) +
           QStringLiteral(" AND %1.id IS NOT NULL").arg(row);
}

// Every table in one statement: a statement of its own per table costs more in its round
// through SQLite than the index probe it makes, and a pass asks on every run.
const QString& anyPendingSql() {
    static const QString sql = [] {
        QStringList tables;
        for (const PendingQuery& query : pendingQueries()) {
            tables << QStringLiteral("EXISTS (SELECT 1 %1)")
                          .arg(numberedPendingRowsFrom(*query.select));
        }
        return QStringLiteral("SELECT ") + tables.join(QStringLiteral(" OR "));
    }();
    return sql;
}

const QString& pendingCountsSql() {
    static const QString sql = [] {
        QStringList tables;
        for (const PendingQuery& query : pendingQueries()) {
            tables << QStringLiteral(
                          "SELECT t_%1.sync_status AS status, COUNT(*) AS n %2 GROUP BY "
                          "t_%1.sync_status")
                          .arg(query.table, numberedPendingRowsFrom(*query.select));
        }
        return tables.join(QStringLiteral(" UNION ALL "));
    }();
    return sql;
}

}  // namespace

PendingSyncCounts SyncBookkeeping::pendingSyncCountsForBusiness(DbSession& s,
                                                                const QString& businessId) {
    const QString failed = syncStatusName(SyncStatus::failed);
    const std::vector<SqliteValue> args = {businessId, syncStatusName(SyncStatus::pending), failed};
    PendingSyncCounts counts;
    for (const ResultRow& row : s.select(pendingCountsSql(), args)) {
        const SqliteValue* n = row.find(QStringLiteral("n"));
        const int64_t count = n && std::get_if<int64_t>(n) ? *std::get_if<int64_t>(n) : 0;
        const bool refused = textOrEmpty(row.find(QStringLiteral("status"))) == failed;
        (refused ? counts.failed : counts.pending) += count;
    }
    return counts;
}

bool SyncBookkeeping::hasPendingSyncRowsForBusiness(DbSession& s, const QString& businessId) {
    const std::vector<SqliteValue> args = {businessId, syncStatusName(SyncStatus::pending),
                                           syncStatusName(SyncStatus::failed)};
    return s.selectInt(anyPendingSql(), args) > 0;
}

void SyncBookkeeping::markRowsSyncStatus(DbSession& s, const QStringList& ids, SyncStatus status,
                                         const QString& table) {
    if (ids.isEmpty()) return;
    if (!markableTables().contains(table)) {
        throw ArgumentError(QStringLiteral("Unknown sync table: ") + table);
    }
    sync_push_guard::ensure(s);
    const QString name = syncStatusName(status);
    s.transaction([&] {
        forEachIdSlice(ids, [&](const QStringList& chunk) {
            std::vector<SqliteValue> args = {name};
            for (const QString& id : chunk) args.emplace_back(id);
            // A row that holds the status already is not touched, so its update trigger
            // cannot turn it pending again.
            QString sql = QStringLiteral(
                              "UPDATE \"%1\" SET sync_status = ? WHERE id IN (%2) "
                              "AND sync_status IS NOT ?")
                              .arg(table, sqlPlaceholders(chunk.size()));
            args.push_back(name);
            if (status != SyncStatus::pending) {
                sql +=
                    QStringLiteral(" AND ") + sync_push_guard::notEditedSinceReadCondition(table);
                args.push_back(table);
            }
            s.execute(sql, args);
            if (status == SyncStatus::synced) sync_changed_columns::forgetSynced(s, table, chunk);
            sync_push_guard::forget(s, table, chunk);
        });
    });
}

void SyncBookkeeping::markBusinessTreePending(DbSession& s, const QString& businessId) {
    const QString pending = syncStatusName(SyncStatus::pending);
    s.transaction([&] {
        for (const auto& [table, where] : treeMarkStatements()) {
            s.execute(QStringLiteral("UPDATE %1 SET sync_status = ? WHERE %2")
                          .arg(QString::fromLatin1(table), QString::fromLatin1(where)),
                      {pending, businessId});
            // The server lost the business: every row goes out whole again.
            if (QLatin1String(table) != QLatin1String("sync_tombstones")) {
                sync_changed_columns::forgetWhere(s, QString::fromLatin1(table),
                                                  QString::fromLatin1(where), {businessId});
            }
        }
    });
}

std::optional<SyncState> SyncBookkeeping::_syncStateRow(DbSession& s, const QString& businessId) {
    return s.selectFirstRow<SyncState>(
        QStringLiteral("SELECT * FROM sync_states WHERE business_id = ? LIMIT 1"), {businessId});
}

int64_t SyncBookkeeping::lastPulledCursorForBusiness(DbSession& s, const QString& businessId) {
    const auto row = _syncStateRow(s, businessId);
    return row ? row->lastPulledCursor() : 0;
}

int64_t SyncBookkeeping::lastKnownAuthEpochForBusiness(DbSession& s, const QString& businessId) {
    const auto row = _syncStateRow(s, businessId);
    return row ? row->lastKnownAuthEpoch() : 0;
}

void SyncBookkeeping::updatePullCursorForBusiness(DbSession& s, const QString& businessId,
                                                  int64_t cursor,
                                                  const std::optional<QString>& error) {
    const auto row = _syncStateRow(s, businessId);
    upsertSyncState(s, businessId, cursor, s.clock().now(), row ? row->lastPushAt() : std::nullopt,
                    error, row ? row->lastKnownAuthEpoch() : 0);
}

void SyncBookkeeping::updatePullCursorIfChanged(DbSession& s, const QString& businessId,
                                                int64_t cursor,
                                                const std::optional<QString>& error) {
    const auto row = _syncStateRow(s, businessId);
    if (row && row->lastPulledCursor() == cursor && row->lastError() == error) return;
    upsertSyncState(s, businessId, cursor, s.clock().now(), row ? row->lastPushAt() : std::nullopt,
                    error, row ? row->lastKnownAuthEpoch() : 0);
}

void SyncBookkeeping::markPushAtForBusiness(DbSession& s, const QString& businessId,
                                            const std::optional<QString>& error) {
    const auto row = _syncStateRow(s, businessId);
    upsertSyncState(s, businessId, row ? row->lastPulledCursor() : 0,
                    row ? row->lastPullAt() : std::nullopt, s.clock().now(), error,
                    row ? row->lastKnownAuthEpoch() : 0);
}

void SyncBookkeeping::setLastKnownAuthEpochForBusiness(DbSession& s, const QString& businessId,
                                                       int64_t epoch) {
    const auto row = _syncStateRow(s, businessId);
    upsertSyncState(s, businessId, row ? row->lastPulledCursor() : 0,
                    row ? row->lastPullAt() : std::nullopt, row ? row->lastPushAt() : std::nullopt,
                    row ? row->lastError() : std::nullopt, epoch);
}

void SyncBookkeeping::queueSyncDeleteTombstone(DbSession& s, const QString& businessId,
                                               const QString& rowId, const QString& table,
                                               const std::optional<QDateTime>& deletedAt) {
    const QDateTime when = deletedAt ? *deletedAt : s.clock().now();
    s.execute(QStringLiteral("INSERT INTO sync_tombstones (id, business_id, target_table, "
                             "target_row_id, deleted_at, sync_status) VALUES (?, ?, ?, ?, ?, ?)"),
              {generateUuid(), businessId, table, rowId, int64_t(when.toMSecsSinceEpoch()),
               syncStatusName(SyncStatus::pending)});
}

void SyncBookkeeping::purgeSyncedTombstones(DbSession& s, const QString& businessId,
                                            const QDateTime& time) {
    const std::vector<SqliteValue> args = {businessId, syncStatusName(SyncStatus::synced),
                                           int64_t(time.toMSecsSinceEpoch())};
    // Most passes have nothing to purge: a read, not a write, finds that out.
    if (s.selectInt(QStringLiteral("SELECT EXISTS (SELECT 1 FROM sync_tombstones WHERE "
                                   "business_id = ? AND sync_status = ? AND deleted_at <= ?)"),
                    args) == 0) {
        return;
    }
    s.execute(QStringLiteral("DELETE FROM sync_tombstones WHERE business_id = ? "
                             "AND sync_status = ? AND deleted_at <= ?"),
              args);
}

void SyncBookkeeping::wipeAllUserData(DbSession& s) {
    s.transaction([&] {
        for (const QString& table : wipeOrder()) {
            s.execute(QStringLiteral("DELETE FROM %1").arg(table));
        }
        sync_push_guard::clear(s);
        sync_replaced_values::clear(s);
        sync_unanswered_pushes::clear(s);
    });
}
