#include "core/sync/snapshot_import.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>

#include "core/database/daos/balance_settlings.h"
#include "core/database/db_session.h"
#include "core/database/sql_id_slices.h"
#include "core/database/sqlite/sqlite_statement.h"
#include "core/database/sync_bookkeeping.h"
#include "core/database/sync_changed_columns.h"
#include "core/errors/app_exception.h"
#include "core/sync/sync_parked_changes.h"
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

// Synced local rows of the table that the snapshot no longer holds.
QStringList missingSyncedRows(DbSession& s, const QString& table, const QString& businessId,
                              const IdsByTable& ids) {
    const auto it = ids.find(table);
    const QSet<QString> kept = it == ids.end() ? QSet<QString>() : it->second;
    QStringList gone;
    for (const QString& id :
         selectTexts(s,
                     QStringLiteral("SELECT id FROM %1 WHERE business_id = ? AND sync_status = ? "
                                    "ORDER BY rowid")
                         .arg(table),
                     {businessId, QStringLiteral("synced")})) {
        if (!kept.contains(id)) gone << id;
    }
    return gone;
}

// Each removal asks again whether the row is synced: one changed here since it was found waits
// for upload now and stays.
void removeSyncedRows(DbSession& s, const QString& table, const QString& businessId,
                      const QStringList& ids) {
    executeForIdSlices(
        s,
        QStringLiteral("DELETE FROM %1 WHERE business_id = ? AND sync_status = ? AND id")
            .arg(table),
        {businessId, QStringLiteral("synced")}, ids);
}

// The sales after `afterRowid`, at most kSalesPerSettlingStep of them, in the order they were
// written here. The business is tested row by row (its index is in another order), so that a
// step reads only the sales it looks at.
constexpr int64_t kSalesPerSettlingStep = 2000;

std::optional<int64_t> lastSaleOfStep(DbSession& s, const QString& businessId, int64_t afterRowid) {
    const SqliteValue last = s.selectValue(
        QStringLiteral("SELECT MAX(r) FROM (SELECT rowid AS r FROM sales WHERE +business_id = ? "
                       "AND rowid > ? ORDER BY rowid LIMIT ?)"),
        {businessId, afterRowid, kSalesPerSettlingStep});
    const auto* rowid = std::get_if<int64_t>(&last);
    return rowid ? std::optional<int64_t>(*rowid) : std::nullopt;
}

// The sales of the business whose rowid is in (after, last] that hold payments of two
// settlings or more; only those need the exact reading of keepOneSettling.
QStringList salesOfTwoSettlings(DbSession& s, const QString& businessId, int64_t afterRowid,
                                int64_t lastRowid) {
    QHash<QString, QSet<QString>> settlingsOfSale;
    QStringList sales;
    for (const ResultRow& row :
         s.select(QStringLiteral("SELECT p.sale_id, p.id FROM sales s JOIN sale_payment_splits p "
                                 "ON p.sale_id = s.id WHERE s.rowid > ? AND s.rowid <= ? AND "
                                 "+s.business_id = ?"),
                  {afterRowid, lastRowid, businessId})) {
        const auto* sale = std::get_if<QString>(&row.values().at(0));
        const auto* id = std::get_if<QString>(&row.values().at(1));
        if (!sale || !id) continue;
        const std::optional<balance_settlings::SettlingPayment> payment =
            balance_settlings::readPaymentId(*id);
        if (!payment) continue;
        QSet<QString>& settlings = settlingsOfSale[*sale];
        settlings.insert(payment->settling);
        if (settlings.size() == 2) sales << *sale;
    }
    return sales;
}

// The sales of the business whose rowid is in (after, last] that hold payments set aside.
QStringList salesWithSetAside(DbSession& s, const QString& businessId, int64_t afterRowid,
                              int64_t lastRowid) {
    QStringList sales;
    for (const ResultRow& row :
         s.select(QStringLiteral("SELECT DISTINCT a.sale_id FROM set_aside_payments a JOIN sales "
                                 "s ON s.id = a.sale_id WHERE s.rowid > ? AND s.rowid <= ? AND "
                                 "+s.business_id = ?"),
                  {afterRowid, lastRowid, businessId})) {
        if (const auto* sale = std::get_if<QString>(&row.values().at(0))) sales << *sale;
    }
    return sales;
}

// One product's stock, the sum of its adjustment deltas (none when it is negative or there
// are none). A product whose stock is right already is left alone: rewriting it would run
// its triggers for nothing, turn a refused row pending and flag a row handed out for a push
// as edited. A synced product stays synced (stock never travels), with no entry of changed
// columns.
void recomputeStock(DbSession& s, const QString& businessId, const QString& productId,
                    const QString& status) {
    const int recomputed = s.execute(
        QStringLiteral("UPDATE products SET stock_qty = r.qty FROM (SELECT COALESCE((SELECT CASE "
                       "WHEN SUM(sa.quantity_delta) < 0 THEN 0 ELSE SUM(sa.quantity_delta) END "
                       "FROM stock_adjustments sa WHERE sa.business_id = ? AND sa.product_id = "
                       "?), 0) AS qty) AS r WHERE products.id = ? AND products.stock_qty IS NOT "
                       "r.qty"),
        {businessId, productId, productId});
    if (status != QLatin1String("synced")) return;
    if (recomputed > 0) {
        s.execute(QStringLiteral("UPDATE products SET sync_status = 'synced' WHERE id = ? AND "
                                 "sync_status = 'pending'"),
                  {productId});
    }
    sync_changed_columns::forgetSynced(s, QStringLiteral("products"), {productId});
}

// The business the snapshot is imported for: the local one that holds this pairing code (a
// pull or reconciliation of a business on this device), else the snapshot's first business
// that is none of this device's businesses (a join or a recovery). A snapshot row naming
// another business of the device never makes it the one imported.
std::optional<QString> importedBusiness(DbSession& s, const std::vector<SyncJson>& businesses,
                                        const QString& syncCode) {
    const QStringList local = selectTexts(
        s, QStringLiteral("SELECT id FROM businesses WHERE sync_code = ? ORDER BY rowid LIMIT 1"),
        {syncCode});
    if (!local.isEmpty()) return local.front();
    const QString table = QStringLiteral("businesses");
    for (const SyncJson& row : businesses) {
        const std::optional<QString> id = syncJsonString(row, "id");
        if (id && !id->isEmpty() && !sync_row_store::rowExists(s, table, *id)) return id;
    }
    return std::nullopt;
}

void addOnce(QStringList& list, const QString& value) {
    if (!list.contains(value)) list << value;
}

// The plain insert of a row's columns (their places in the table's shape), its text built
// once per column list and thread. A row this device does not hold goes in by it rather than
// by the upsert: SQLite gives a statement that may update a row half way a journal of its
// own, which cost a join of a large shop more than writing its rows. The column lists come
// from the server, so the store is bounded.
const QString& plainInsertSql(const SyncTableShape& shape, const std::vector<int>& places) {
    constexpr size_t kKeptLists = 256;
    thread_local std::unordered_map<std::string, QString> known;
    std::string key = shape.table.toStdString();
    key += '\0';
    for (const int place : places) key += char(place);
    const auto found = known.find(key);
    if (found != known.end()) return found->second;
    if (known.size() >= kKeptLists) known.clear();
    QStringList columns;
    for (const int place : places) columns << shape.columns[place];
    const QString sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(shape.table, columns.join(QStringLiteral(", ")), sqlPlaceholders(columns.size()));
    return known.emplace(std::move(key), sql).first->second;
}

// A row this device does not hold, written synced by a plain insert; false, with nothing
// written, for a row the upsert has to judge (a value no column holds). The row is left as
// it came: setting its status in it would copy every entry of it.
bool insertNewRow(DbSession& s, const SyncTableShape& shape, const SyncJson& row, const QString& id,
                  bool entriesOfDeletedRowsPossible) {
    SyncUpsertBuild build = buildSyncUpsert(shape.table, row, true);
    if (build.outcome != SyncUpsertBuild::Outcome::statement) return false;
    SyncUpsertStatement& statement = build.statement;
    const int status = int(shape.columns.indexOf(QStringLiteral("sync_status")));
    const auto at = std::find(statement.columnPlaces.begin(), statement.columnPlaces.end(), status);
    if (at != statement.columnPlaces.end()) {
        statement.args[size_t(at - statement.columnPlaces.begin())] = QStringLiteral("synced");
    } else if (status >= 0) {
        statement.columnPlaces.push_back(status);
        statement.args.emplace_back(QStringLiteral("synced"));
    }
    s.execute(plainInsertSql(shape, statement.columnPlaces), statement.args);
    // A row deleted here may have left its entry of changed columns behind.
    if (entriesOfDeletedRowsPossible) sync_changed_columns::forgetSynced(s, shape.table, {id});
    return true;
}

// What the device holds of the rows of one list, read for the whole list at once: a row per
// lookup cost a join of a large shop as much as writing it. A row of an id met before in the
// list is read again, as the earlier one may have written it.
class LocalRows {
public:
    LocalRows(DbSession& s, const QString& table, const std::vector<SyncJson>& rows)
        : table_(table) {
        if (!syncTableShape(table)) return;
        QStringList ids;
        ids.reserve(qsizetype(rows.size()));
        for (const SyncJson& row : rows) {
            const std::optional<QString> id = syncJsonString(row, "id");
            if (id && !id->isEmpty()) ids << *id;
        }
        held_.read(s, table, ids);
    }

    sync_row_store::LocalRow of(DbSession& s, const QString& id) {
        if (met_.contains(id)) return sync_row_store::readLocalRow(s, table_, id);
        met_.insert(id);
        const sync_row_store::LocalRow* held = held_.find(table_, id);
        return held ? *held : sync_row_store::LocalRow{};
    }

private:
    QString table_;
    sync_row_store::HeldRows held_;
    QSet<QString> met_;
};

// One row of the snapshot: kept when its local copy waits for upload, kept aside when it is
// a sale line of a sale that has not arrived, refused when it belongs to another business,
// else written synced (or left alone when it holds the server's values already).
// True when it wrote a row of a known table.
bool importRow(DbSession& s, SnapshotImport& state, const QString& table, SyncJson& row,
               LocalRows& localRows, QStringList& unchanged, bool entriesOfDeletedRowsPossible) {
    if (!row.contains("id")) return false;
    const SyncTableShape* shape = syncTableShape(table);
    const bool known = shape != nullptr;
    const std::optional<QString> id = syncJsonString(row, "id");
    if (known && (!id || id->isEmpty())) {
        // No row of this device can be told apart or checked without its id.
        state.log << QStringLiteral("Skip restore row for %1: id missing").arg(table);
        return false;
    }
    sync_row_store::LocalRow local;
    if (id && !id->isEmpty()) {
        if (reconciledTables().contains(table)) state.snapshotIds[table].insert(*id);
        if (!known) {
            // Written below as the pull writes a row of an unknown table: not at all.
        } else {
            // The local copy is read once per row, with its list's: whether it waits for upload,
            // which business it belongs to and whether it is synced already all come from it.
            local = localRows.of(s, *id);
            if (local.isPending()) return false;
            // Only rows of the business imported, checked as the pull checks them; a sale
            // line of a sale not here yet waits for it, as the pull's do (its sale may come
            // later in the reply, or with a later pull).
            if (!state.business ||
                !sync_row_store::isPayloadForBusiness(s, *state.business, table, *id, row, local)) {
                if (state.business && sync_row_store::isSaleLine(table) && !local.exists) {
                    const PulledChange change{table, *id, false, row};
                    if (const auto parent =
                            sync_parked_changes::missingParent(s, *state.business, change)) {
                        sync_parked_changes::park(s, *state.business, change, *parent,
                                                  s.clock().now());
                        state.log << QStringLiteral("Kept %1 row=%2 aside until %3 row=%4 arrives")
                                         .arg(table, *id, parent->table, parent->rowId);
                        return false;
                    }
                }
                state.log << QStringLiteral(
                                 "Skipping snapshot row of another business for table=%1 row=%2")
                                 .arg(table, *id);
                return false;
            }
        }
        if (table == QLatin1String("businesses")) {
            addOnce(state.importedBusinesses, *id);
            row["sync_enabled"] = true;
            row["sync_code"] = state.syncCode.toStdString();
        }
    }
    if (known && id && !local.exists &&
        insertNewRow(s, *shape, row, *id, entriesOfDeletedRowsPossible)) {
        addOnce(state.touchedTables, table);
        ++state.count;
        return true;
    }
    row["sync_status"] = "synced";
    if (known && id && local.exists && local.status == QLatin1String("synced")) {
        const SyncUpsertBuild build = buildSyncUpsert(table, row);
        if (build.outcome == SyncUpsertBuild::Outcome::statement &&
            sync_row_store::holdsAlready(s, build.statement)) {
            unchanged << *id;
            addOnce(state.touchedTables, table);
            ++state.count;
            return true;
        }
    }
    // Written from the server, so nothing of it needs pushing back: a new row is inserted
    // synced, a row the snapshot leaves as it is is not rewritten, and only a row it changed
    // is marked again.
    const auto written = known && id ? sync_row_store::writeServerRow(s, table, *id, row, local,
                                                                      entriesOfDeletedRowsPossible)
                                     : sync_row_store::upsertFromPayload(s, table, row);
    if (written == sync_row_store::UpsertResult::skippedUnknownTable) {
        state.log << QStringLiteral("Skip restore for unknown table: ") + table;
    } else if (written == sync_row_store::UpsertResult::skippedIdMissing) {
        state.log << QStringLiteral("Skip restore row for %1: id missing").arg(table);
    }
    if (known) addOnce(state.touchedTables, table);
    ++state.count;
    return known && id && written == sync_row_store::UpsertResult::written;
}

}  // namespace

void SnapshotImport::chooseBusiness(DbSession& s, const std::vector<SyncJson>& businesses) {
    business = importedBusiness(s, businesses, syncCode);
    newBusiness =
        business && !sync_row_store::rowExists(s, QStringLiteral("businesses"), *business);
}

void SnapshotImport::importRows(DbSession& s, const QString& table, std::vector<SyncJson>& rows) {
    s.transaction([&] { writeRows(s, table, rows); });
}

void SnapshotImport::writeRows(DbSession& s, const QString& table, std::vector<SyncJson>& rows) {
    QStringList unchanged;
    // Without an entry of changed columns at the start, no deleted row left one behind for a
    // new row of its id to inherit: the import deletes nothing before its end.
    const bool entries = sync_changed_columns::anyEntry(s);
    bool witnessed = !newBusiness;
    LocalRows local(s, table, rows);
    for (SyncJson& row : rows) {
        if (importRow(s, *this, table, row, local, unchanged, entries) && !witnessed) {
            witnesses.emplace_back(table, *syncJsonString(row, "id"));
            witnessed = true;
        }
    }
    if (const SyncTableShape* shape = syncTableShape(table)) {
        sync_changed_columns::forgetSynced(s, shape->table, unchanged);
    }
}

void SnapshotImport::finish(DbSession& s, std::vector<SyncJson>& businesses, int64_t serverCursor,
                            bool reconcileMissingSyncedRows) {
    s.transaction([&] {
        for (const auto& [table, id] : witnesses) {
            if (sync_row_store::rowExists(s, table, id)) continue;
            throw PlainException(
                QStringLiteral("Rows of the business were removed while it was being imported"));
        }
        finishSome(s, businesses, serverCursor, reconcileMissingSyncedRows, [] { return false; });
    });
}

bool SnapshotImport::finishSome(DbSession& s, std::vector<SyncJson>& businesses,
                                int64_t serverCursor, bool reconcileMissingSyncedRows,
                                const std::function<bool()>& makeWay) {
    s.transaction([&] {
        do {
            finishStep(s, businesses, serverCursor, reconcileMissingSyncedRows);
        } while (progress_.step != Step::done && !makeWay());
    });
    return progress_.step == Step::done;
}

void SnapshotImport::nextBusiness() {
    const qsizetype next = progress_.business + 1;
    progress_ = Progress{};
    progress_.business = next;
    progress_.step =
        progress_.business < importedBusinesses.size() ? Step::parkedLines : Step::done;
}

void SnapshotImport::finishStep(DbSession& s, std::vector<SyncJson>& businesses,
                                int64_t serverCursor, bool reconcileMissingSyncedRows) {
    Progress& at = progress_;
    if (at.step == Step::businessRows) {
        importRows(s, QStringLiteral("businesses"), businesses);
        at.step = importedBusinesses.isEmpty() ? Step::done : Step::parkedLines;
        return;
    }
    if (at.step == Step::done) return;
    const QString businessId = importedBusinesses.at(at.business);
    switch (at.step) {
        case Step::parkedLines:
            // Sale lines kept aside for a sale the snapshot brought.
            for (const auto& [change, outcome] :
                 applyArrivedParkedChanges(s, businessId, s.clock().now())) {
                log << outcome.log;
                if (outcome.kind == PulledChangeOutcome::Kind::applied) ++count;
                for (const QString& touched : outcome.touchedTables)
                    addOnce(touchedTables, touched);
            }
            at.step = reconcileMissingSyncedRows ? Step::missingRows : Step::settlings;
            return;
        case Step::missingRows: {
            if (at.table == reconciledTables().size()) {
                at.step = Step::settlings;
                return;
            }
            const QString& table = reconciledTables().at(at.table);
            if (!at.gone) {
                at.gone = missingSyncedRows(s, table, businessId, snapshotIds);
            } else if (at.gone->isEmpty()) {
                at.gone.reset();
                ++at.table;
            } else {
                removeSyncedRows(s, table, businessId, at.gone->mid(0, kSqlIdSlice));
                at.gone->remove(0, std::min(kSqlIdSlice, at.gone->size()));
            }
            return;
        }
        case Step::settlings: {
            // A snapshot taken while two tills' settlings of one balance were both on the
            // server brings both; later pulls may not bring them again.
            const std::optional<int64_t> last = lastSaleOfStep(s, businessId, at.afterRowid);
            if (!last) {
                at.step = Step::stock;
                at.afterRowid = 0;
                return;
            }
            for (const QString& sale : salesOfTwoSettlings(s, businessId, at.afterRowid, *last)) {
                if (balance_settlings::keepOneSettling(s, businessId, sale, s.clock().now()) > 0)
                    addOnce(touchedTables, QStringLiteral("sale_payment_splits"));
            }
            // The snapshot's copy of a sale whose payments were set aside here may carry what
            // another device made of it before it held every payment.
            for (const QString& sale : salesWithSetAside(s, businessId, at.afterRowid, *last)) {
                if (balance_settlings::agreeWithKeptPayments(s, sale))
                    addOnce(touchedTables, QStringLiteral("sales"));
            }
            at.afterRowid = *last;
            return;
        }
        case Step::stock: {
            const std::optional<ResultRow> product = s.selectFirst(
                QStringLiteral(
                    "SELECT rowid AS r, id, sync_status FROM products WHERE +business_id "
                    "= ? AND rowid > ? ORDER BY rowid LIMIT 1"),
                {businessId, at.afterRowid});
            if (!product) {
                addOnce(touchedTables, QStringLiteral("products"));
                at.step = Step::cursor;
                return;
            }
            const auto text = [&](const char* column) {
                const SqliteValue* value = product->find(QString::fromLatin1(column));
                const auto* t = value ? std::get_if<QString>(value) : nullptr;
                return t ? *t : QString();
            };
            const SqliteValue* rowid = product->find(QStringLiteral("r"));
            at.afterRowid = rowid && std::get_if<int64_t>(rowid) ? *std::get_if<int64_t>(rowid)
                                                                 : at.afterRowid + 1;
            recomputeStock(s, businessId, text("id"), text("sync_status"));
            return;
        }
        case Step::cursor:
            if (serverCursor >= 1) {
                SyncBookkeeping::updatePullCursorForBusiness(s, businessId, serverCursor,
                                                             std::nullopt);
                log << QStringLiteral("Set pull cursor to server_cursor=%1 after restore for %2")
                           .arg(serverCursor)
                           .arg(businessId);
            }
            nextBusiness();
            return;
        case Step::businessRows:
        case Step::done:
            return;
    }
}
