/*
 * Reads and writes single local rows for the sync, with SQL built from known table names and bound
 * values. The pieces fit in this order: readLocalRow, or HeldRows for a whole page, reads the
 * local state; isPayloadForBusiness decides from it whether a received row may be written;
 * writeServerRow inserts or updates and clears the pending state. That last step must follow the
 * write, because the update trigger turns the row pending. State read earlier is a snapshot and
 * must still match the table when the write chooses between insert and update. Deletes take a path
 * of their own, with a rule per table.
 */
#include "core/sync/sync_row_store.h"

#include <QAnyStringView>
#include <QHash>

#include "core/database/db_session.h"
#include "core/database/sql_id_slices.h"
#include "core/database/sqlite/sqlite_statement.h"
#include "core/database/sync_changed_columns.h"
#include "core/errors/app_exception.h"
#include "core/sync/sync_payload.h"

namespace {

// kSales is also the key under which a sale is looked for in HeldRows, so sales must be read into
// it under this same spelling.
const QString kSales = QStringLiteral("sales");
const QString kSaleItems = QStringLiteral("sale_items");
const QString kSplits = QStringLiteral("sale_payment_splits");

// The table's own spelling from the synchronised tables' list, so only known names reach SQL text.
QString knownTable(const QString& table) {
    const SyncTableShape* shape = syncTableShape(table);
    if (!shape) throw ArgumentError(QStringLiteral("Unknown sync table: ") + table);
    return shape->table;
}

// Only a text value counts; NULL or a number gives none, so callers treat such a status or
// business as not set.
std::optional<QString> textValue(const SqliteValue& value) {
    if (const auto* text = std::get_if<QString>(&value)) return *text;
    return std::nullopt;
}

// An empty sale id belongs to no sale, the same rule as the `l.sale_id <> ''` condition in
// localRowsSelect.
std::optional<QString> saleBusiness(DbSession& s, const QString& saleId) {
    if (saleId.isEmpty()) return std::nullopt;
    return textValue(s.selectValue(
        QStringLiteral("SELECT business_id FROM sales WHERE id = ? LIMIT 1"), {saleId}));
}

// The payload's business_id: none when absent or null, the text otherwise; a value of any
// other kind counts as naming a different business.
struct NamedBusiness {
    bool named = false;
    QString id;
};

// Tells three cases apart: "b1" gives a named business, an absent, null or empty value gives one
// with `named` false, and a value such as the number 7 gives no result at all.
std::optional<NamedBusiness> payloadBusiness(const SyncJson& payload) {
    const auto it = payload.find("business_id");
    if (it == payload.end() || it->is_null()) return NamedBusiness{};
    if (!it->is_string()) return std::nullopt;
    const QString id = QString::fromStdString(it->get<std::string>());
    if (id.isEmpty()) return NamedBusiness{};
    return NamedBusiness{true, id};
}

// What the payload's business_id says of `businessId`, read in place: a page asks it of
// every record. Absent, null or empty text names none; text of another business, or a value
// of any other kind, names another.
enum class Naming { none, thisBusiness, another };

Naming payloadNaming(const SyncJson& payload, const QString& businessId) {
    const auto it = payload.find("business_id");
    if (it == payload.end() || it->is_null()) return Naming::none;
    if (!it->is_string()) return Naming::another;
    // The kind was tested above because get_ref needs a string value. The text is then compared as
    // UTF-8 where it lies, without building a QString for each record.
    const std::string& named = it->get_ref<const std::string&>();
    if (named.empty()) return Naming::none;
    return QAnyStringView::equal(QUtf8StringView(named.data(), qsizetype(named.size())), businessId)
               ? Naming::thisBusiness
               : Naming::another;
}

// The result of a build that writes nothing; none for a statement. Throws for a value no
// column can hold.
std::optional<sync_row_store::UpsertResult> skippedUpsert(const QString& table,
                                                          const SyncUpsertBuild& build) {
    using sync_row_store::UpsertResult;
    // Each outcome is listed and there is no default, so a compiler can warn when a new one is
    // added without a decision here.
    switch (build.outcome) {
        case SyncUpsertBuild::Outcome::unknownTable:
            return UpsertResult::skippedUnknownTable;
        case SyncUpsertBuild::Outcome::noColumns:
            return UpsertResult::skippedNoColumns;
        case SyncUpsertBuild::Outcome::idMissing:
            return UpsertResult::skippedIdMissing;
        case SyncUpsertBuild::Outcome::malformed:
            // Thrown before the callers run their statement, so nothing of the row has been
            // written by then.
            throw PlainException(
                QStringLiteral("Unsupported value for %1.%2").arg(table, build.badColumn));
        case SyncUpsertBuild::Outcome::statement:
            break;
    }
    return std::nullopt;
}

// Visits the rows `prefix` (a select that ends in "IN (") finds for these ids, in one
// statement per slice of ids.
template <class Visit>
void forEachRowOfIds(DbSession& s, const QString& prefix, const QStringList& ids, Visit visit) {
    // The prefix leaves its bracket open and each slice closes it: a slice of three ids gets three
    // placeholders and binds three arguments. `visit` runs across all slices, so what it collects
    // must outlive a single statement.
    forEachIdSlice(ids, [&](const QStringList& slice) {
        std::vector<SqliteValue> args(slice.begin(), slice.end());
        s.forEachStatementRow(prefix + sqlPlaceholders(slice.size()) + QLatin1Char(')'), args,
                              visit);
    });
}

}  // namespace

namespace sync_row_store {

bool rowExists(DbSession& s, const QString& table, const QString& rowId) {
    // An empty id is answered before the table name is checked, so an unknown table throws only
    // for a non-empty id.
    if (rowId.isEmpty()) return false;
    return s.selectInt(
               QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id = ?").arg(knownTable(table)),
               {rowId}) > 0;
}

bool isRowPending(DbSession& s, const QString& table, const QString& rowId) {
    if (rowId.isEmpty()) return false;
    const auto status = textValue(s.selectValue(
        QStringLiteral("SELECT sync_status FROM %1 WHERE id = ? LIMIT 1").arg(knownTable(table)),
        {rowId}));
    // A missing row or a status that is not text gives false. LocalRow::isPending applies the same
    // two words to a row read already, so the two must change together.
    return status && (*status == QLatin1String("pending") || *status == QLatin1String("failed"));
}

bool LocalRow::isPending() const {
    return status && (*status == QLatin1String("pending") || *status == QLatin1String("failed"));
}

bool isSaleLine(const QString& table) { return table == kSaleItems || table == kSplits; }

// The column order id, status, business is what localRowOf and HeldRows::read rely on by index. A
// business row is its own business, hence the id twice. No condition is attached, so callers can
// append their own WHERE to any of the three forms.
QString localRowsSelect(const QString& table) {
    const QString name = knownTable(table);
    if (name == QLatin1String("businesses")) {
        return QStringLiteral("SELECT l.id, l.sync_status, l.id FROM businesses l");
    }
    // The LEFT JOIN keeps a line whose sale is not here: it reads as existing but with no
    // business, and isPayloadForBusiness therefore refuses changes to it. An inner join would make
    // it look like a new row.
    if (isSaleLine(name)) {
        return QStringLiteral(
                   "SELECT l.id, l.sync_status, s.business_id FROM %1 l LEFT JOIN sales s ON "
                   "s.id = l.sale_id AND l.sale_id <> ''")
            .arg(name);
    }
    return QStringLiteral("SELECT l.id, l.sync_status, l.business_id FROM %1 l").arg(name);
}

LocalRow localRowOf(const SqliteStatement& row) {
    LocalRow local;
    local.exists = true;
    if (row.columnIsText(1)) local.status = row.columnText(1);
    if (row.columnIsText(2)) local.business = row.columnText(2);
    return local;
}

LocalRow readLocalRow(DbSession& s, const QString& table, const QString& rowId) {
    LocalRow local;
    if (rowId.isEmpty()) return local;
    // One text per table, built once per worker thread.
    thread_local QHash<QString, QString> texts;
    // An unknown table makes localRowsSelect throw before anything is inserted, so the cache holds
    // texts of synchronised tables only.
    auto text = texts.constFind(table);
    if (text == texts.constEnd()) {
        text =
            texts.insert(table, localRowsSelect(table) + QStringLiteral(" WHERE l.id = ? LIMIT 1"));
    }
    // When no row is found the callback does not run, and `local` keeps its defaults: not
    // existing, with no status and no business.
    s.forEachStatementRow(*text, {rowId},
                          [&](const SqliteStatement& row) { local = localRowOf(row); });
    return local;
}

void HeldRows::read(DbSession& s, const QString& table, const QStringList& ids) {
    if (ids.isEmpty()) return;
    // Rows are kept under the table name as the caller spells it, so find and forget must be given
    // the same spelling. A second read replaces the rows it finds and removes none.
    QHash<QString, LocalRow>& held = rows_[table];
    forEachRowOfIds(s, localRowsSelect(table) + QStringLiteral(" WHERE l.id IN ("), ids,
                    [&](const SqliteStatement& row) {
                        if (row.columnIsText(0)) held.insert(row.columnText(0), localRowOf(row));
                    });
}

// Null means only that the row is not held; it may still exist in the database, so a caller has to
// look there before taking it as missing. The pointer leads into the hash and must not be kept
// across a later read or forget.
const LocalRow* HeldRows::find(const QString& table, const QString& rowId) const {
    const auto ofTable = rows_.constFind(table);
    if (ofTable == rows_.cend()) return nullptr;
    const auto row = ofTable->constFind(rowId);
    return row == ofTable->cend() ? nullptr : &row.value();
}

void HeldRows::forget(const QString& table, const QString& rowId) {
    // Looked up with find, not the index operator, so forgetting a row of a table never read adds
    // no empty entry.
    if (const auto ofTable = rows_.find(table); ofTable != rows_.end()) ofTable->remove(rowId);
}

QSet<QString> existingIds(DbSession& s, const QString& table, const QStringList& ids) {
    QSet<QString> found;
    forEachRowOfIds(s, QStringLiteral("SELECT id FROM %1 WHERE id IN (").arg(knownTable(table)),
                    ids, [&](const SqliteStatement& row) {
                        if (row.columnIsText(0)) found.insert(row.columnText(0));
                    });
    return found;
}

std::optional<QString> localRowBusiness(DbSession& s, const QString& table, const QString& rowId) {
    if (rowId.isEmpty()) return std::nullopt;
    const QString name = knownTable(table);
    if (name == QLatin1String("businesses")) {
        return rowExists(s, name, rowId) ? std::optional<QString>(rowId) : std::nullopt;
    }
    if (isSaleLine(name)) {
        // Two steps, from the line to its sale and from the sale to its business; a break at
        // either one gives none.
        const auto saleId = textValue(s.selectValue(
            QStringLiteral("SELECT sale_id FROM %1 WHERE id = ? LIMIT 1").arg(name), {rowId}));
        return saleId ? saleBusiness(s, *saleId) : std::nullopt;
    }
    return textValue(s.selectValue(
        QStringLiteral("SELECT business_id FROM %1 WHERE id = ? LIMIT 1").arg(name), {rowId}));
}

bool isPayloadForBusiness(DbSession& s, const QString& businessId, const QString& table,
                          const QString& rowId, const SyncJson& payload) {
    // Judged before any local read, since a business row is accepted by its ids alone: the row id
    // and the payload's own id must both be this business.
    if (table == QLatin1String("businesses")) {
        return rowId == businessId && syncJsonString(payload, "id") == businessId;
    }
    return isPayloadForBusiness(s, businessId, table, rowId, payload,
                                readLocalRow(s, table, rowId));
}

// Refusals come first, then the proof that the row belongs here. For business "b1", a new product
// naming "b1" is accepted, a new one naming nobody is refused, and one naming nobody whose local
// copy belongs to "b1" is accepted as an update.
bool isPayloadForBusiness(DbSession& s, const QString& businessId, const QString& table,
                          const QString& rowId, const SyncJson& payload, const LocalRow& local,
                          const HeldRows* held) {
    if (table == QLatin1String("businesses")) {
        return rowId == businessId && syncJsonString(payload, "id") == businessId;
    }
    const Naming named = payloadNaming(payload, businessId);
    if (named == Naming::another) return false;
    // An existing row without a business is refused too, because an empty optional never equals an
    // id.
    if (local.exists && local.business != businessId) return false;
    if (isSaleLine(table)) {
        const auto saleId = syncJsonString(payload, "sale_id");
        if (saleId && !saleId->isEmpty()) {
            // A sale not among `held` is read from the database, so a page read that missed it
            // does not refuse its lines. A sale unknown there as well has no business, and the
            // line is refused.
            const LocalRow* sale = held ? held->find(kSales, *saleId) : nullptr;
            return (sale ? sale->business : saleBusiness(s, *saleId)) == businessId;
        }
        // Without a sale id only an update is possible; the check above has already shown that the
        // existing line belongs to this business.
        return local.exists;
    }
    return named == Naming::thisBusiness || local.exists;
}

UpsertResult upsertFromPayload(DbSession& s, const QString& table, const SyncJson& payload) {
    const SyncUpsertBuild build = buildSyncUpsert(table, payload);
    if (const auto skipped = skippedUpsert(table, build)) return *skipped;
    const SyncUpsertStatement& statement = build.statement;
    // The id is the payload's own: the row it names is the one that is written.
    const auto* id = std::get_if<QString>(&statement.id);
    const bool exists = id && rowExists(s, table, *id);
    // An existing row for which the build has no update statement is left untouched and still
    // reported as written, so writeServerRow goes on to mark it synced.
    if (exists && !statement.updateSql.isEmpty()) {
        s.execute(statement.updateSql, statement.updateArgs);
    } else if (!exists) {
        s.execute(statement.sql, statement.args);
    }
    return UpsertResult::written;
}

void markWrittenRowSynced(DbSession& s, const QString& table, const QString& rowId) {
    // IS NOT also matches a NULL status, which a plain inequality would pass over, and a row
    // already synced is not written again.
    s.execute(QStringLiteral("UPDATE %1 SET sync_status = 'synced' WHERE id = ? AND "
                             "sync_status IS NOT 'synced'")
                  .arg(knownTable(table)),
              {rowId});
    // The entry of changed columns goes together with the pending status, and is dropped even when
    // the update above matched no row.
    sync_changed_columns::forgetSynced(s, knownTable(table), {rowId});
}

UpsertResult writeServerRow(DbSession& s, const QString& table, const QString& rowId,
                            const SyncJson& payload) {
    const UpsertResult result = upsertFromPayload(s, table, payload);
    if (result == UpsertResult::written) markWrittenRowSynced(s, table, rowId);
    return result;
}

UpsertResult writeServerRow(DbSession& s, const QString& table, const QString& rowId,
                            const SyncJson& payload, const LocalRow& local,
                            bool entriesOfDeletedRowsPossible) {
    // The build comes from the same payload that is passed along, as the overload below needs: it
    // writes from the one and reads sync_status from the other.
    return writeServerRow(s, table, rowId, buildSyncUpsert(table, payload), payload, local,
                          entriesOfDeletedRowsPossible);
}

UpsertResult writeServerRow(DbSession& s, const QString& table, const QString& rowId,
                            const SyncUpsertBuild& build, const SyncJson& payload,
                            const LocalRow& local, bool entriesOfDeletedRowsPossible) {
    if (const auto skipped = skippedUpsert(table, build)) return *skipped;
    const SyncUpsertStatement& statement = build.statement;
    bool needsMark = false;
    // Starts as true for existing rows: one that is synced and unchanged may still have an entry
    // of changed columns to drop.
    bool needsForget = true;
    if (!local.exists) {
        s.execute(statement.sql, statement.args);
        // A payload without sync_status counts as not synced, because an empty optional differs
        // from the text, so the new row is marked.
        needsMark = syncJsonString(payload, "sync_status") != QStringLiteral("synced");
        needsForget = entriesOfDeletedRowsPossible;
    } else {
        // An update that changed the row went through its triggers, which turn it pending.
        const bool changed = !statement.updateSql.isEmpty() &&
                             s.execute(statement.updateSql, statement.updateArgs) > 0;
        // The old status counts as well: a row that was pending and already held the server's
        // values has changed false, yet must still become synced. A row with no status is marked
        // for the same reason.
        needsMark = changed || local.status != QStringLiteral("synced");
    }
    // markWrittenRowSynced forgets the changed columns itself, so the second branch is for rows
    // that need only that.
    if (needsMark) {
        markWrittenRowSynced(s, table, rowId);
    } else if (needsForget) {
        sync_changed_columns::forgetSynced(s, knownTable(table), {rowId});
    }
    return UpsertResult::written;
}

// The check binds the update's own arguments, and one returned row means that all values match.
// With no check statement the answer is false, so a caller that skips held rows writes this one.
bool holdsAlready(DbSession& s, const SyncUpsertStatement& statement) {
    if (statement.holdsSql.isEmpty()) return false;
    bool holds = false;
    s.forEachStatementRow(statement.holdsSql, statement.updateArgs,
                          [&](const SqliteStatement&) { holds = true; });
    return holds;
}

// Three kinds of delete: payment methods and expenses keep their row with a deletion time,
// products, categories and customers lose it, and sale items lose it if their sale is of this
// business. True says that a statement ran, not that it found a row.
bool applyDeleteFromPayload(DbSession& s, const QString& businessId, const QString& table,
                            const QString& rowId, const SyncJson& payload, const QDateTime& now,
                            QStringList& log) {
    if (table == QLatin1String("payment_methods") || table == QLatin1String("expenses")) {
        const std::optional<NamedBusiness> named = payloadBusiness(payload);
        // A business_id that is not text is turned away here with the same log line as a missing
        // one.
        if (!named || !named->named) {
            log << QStringLiteral("Skip delete op for %1/%2: missing business_id")
                       .arg(table, rowId);
            return false;
        }
        const auto it = payload.find("deleted_at");
        const std::optional<QDateTime> deletedAt =
            it == payload.end() ? std::nullopt : syncToDateTimeOrNull(*it);
        // A missing or unreadable deletion time falls back to `now`. The column takes whole
        // seconds since the epoch, so a time one minute after it is stored as 60.
        s.execute(QStringLiteral("UPDATE %1 SET deleted_at = ?, sync_status = ? WHERE id = ? AND "
                                 "business_id = ?")
                      .arg(knownTable(table)),
                  {int64_t(deletedAt.value_or(now).toSecsSinceEpoch()), QStringLiteral("synced"),
                   rowId, businessId});
        // Needed although the statement above sets 'synced' itself, as the update trigger can turn
        // the row pending again; this also drops its changed columns.
        markWrittenRowSynced(s, table, rowId);
        return true;
    }
    if (table == QLatin1String("products") || table == QLatin1String("categories") ||
        table == QLatin1String("customers")) {
        s.execute(QStringLiteral("DELETE FROM %1 WHERE id = ? AND business_id = ?")
                      .arg(knownTable(table)),
                  {rowId, businessId});
        return true;
    }
    if (table == kSaleItems) {
        // A sale item has no business of its own to compare, so the subquery ties the delete to
        // sales of this business.
        s.execute(QStringLiteral("DELETE FROM sale_items WHERE id = ? AND sale_id IN (SELECT id "
                                 "FROM sales WHERE business_id = ?)"),
                  {rowId, businessId});
        return true;
    }
    // Sales, sale payment splits and businesses end here among others: the row stays, and the
    // caller learns it from false and the log.
    log << QStringLiteral("Delete op ignored for table=%1 row=%2 (no local tombstone support)")
               .arg(table, rowId);
    return false;
}

void markDeleteTombstonesSynced(DbSession& s, const QString& businessId, const QString& table,
                                const QStringList& ids) {
    // A page names hundreds of rows and there is seldom a waiting tombstone among them: the
    // one look for any spares a statement over every slice of ids.
    if (ids.isEmpty() ||
        s.selectInt(QStringLiteral("SELECT EXISTS (SELECT 1 FROM sync_tombstones WHERE "
                                   "business_id = ? AND target_table = ? AND sync_status IS NOT "
                                   "'synced')"),
                    {businessId, table}) == 0) {
        return;
    }
    // The text stops at target_row_id because the slice helper adds the condition on the ids.
    // Tombstones of other rows keep waiting, even in the same table.
    executeForIdSlices(s,
                       QStringLiteral("UPDATE sync_tombstones SET sync_status = 'synced' WHERE "
                                      "business_id = ? AND target_table = ? AND target_row_id"),
                       {businessId, table}, ids);
}

}  // namespace sync_row_store
