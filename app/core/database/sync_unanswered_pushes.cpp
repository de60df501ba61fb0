/*
 * Stores the values a push sent, one record per row and column, and later matches pulled rows
 * against them. remember copies the values straight from the row's own table, so rows edited since
 * they were read must be filtered out in the same statement. ownCopy compares a pulled row with
 * the records, flags them as seen on a match, and deletes them once they expire or a differing
 * copy follows a matching one. ensureTable has to run first, since even forget queries the table
 * before deleting.
 */
#include "core/database/sync_unanswered_pushes.h"

#include "core/database/db_session.h"
#include "core/database/schema_creation.h"
#include "core/database/sql_id_slices.h"
#include "core/database/sync_changed_columns.h"
#include "core/database/sync_push_guard.h"
#include "core/database/sync_replaced_values.h"

namespace sync_unanswered_pushes {
namespace {

// Table and column names below come from the declared schema, never from input.
bool isTracked(const QString& table) {
    return syncPendingTriggerTables().contains(table) &&
           !sync_changed_columns::trackedColumns(table).isEmpty();
}

// Whether the row holds what was sent in every column changed here, or in every column sent
// when it waits whole (new here, or to be sent whole again): a pull merges the server's values
// only into the other columns of a row that waits with columns of its own.
bool unchangedSince(DbSession& s, const QString& table, const QString& rowId,
                    const QHash<QString, SqliteValue>& sent) {
    // Reads the row as it stands in the file now; a row no longer there counts as changed.
    const auto row =
        s.selectFirst(QStringLiteral("SELECT * FROM main.\"%1\" WHERE id = ?").arg(table), {rowId});
    if (!row) return false;
    const std::optional<QSet<QString>> changedHere = sync_changed_columns::read(s, table, rowId);
    const QStringList tracked = sync_changed_columns::trackedColumns(table);
    for (const QString& column : tracked) {
        // With no set of changed columns every tracked column is compared; with a set, the others
        // may already hold a pulled value and prove nothing about an edit here.
        if (changedHere && !changedHere->contains(column)) continue;
        const auto value = sent.constFind(column);
        const SqliteValue* now = row->find(column);
        // A column with no remembered value can't be shown to be unchanged, so the answer is no.
        if (value == sent.cend() || !now) return false;
        if (!sync_replaced_values::sameStoredValue(*now, *value)) return false;
    }
    return true;
}

}  // namespace

QString tableStatement() {
    // `sent` has no declared type, so SQLite stores each value as given: in a TEXT column the
    // integer 5 would become '5' and no longer compare equal to the row's.
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS sync_unanswered_pushes (\n"
        "  target_table TEXT NOT NULL,\n"
        "  row_id TEXT NOT NULL,\n"
        "  column_name TEXT NOT NULL,\n"
        "  sent,\n"
        "  pushed_at INTEGER NOT NULL,\n"
        "  seen INTEGER NOT NULL DEFAULT 0,\n"
        "  PRIMARY KEY (target_table, row_id, column_name)\n"
        ")");
}

void ensureTable(DbSession& s) { s.execute(tableStatement()); }

void remember(DbSession& s, const QString& table, const QStringList& rowIds, qint64 nowMs) {
    if (rowIds.isEmpty() || !isTracked(table)) return;
    sync_push_guard::ensure(s);
    // Clears earlier records first: they would collide with the primary key, and the new push has
    // to start with seen at 0. A row edited since it was read thus ends with no record at all.
    forget(s, table, rowIds);
    // A row edited since it was read holds no longer what was sent.
    for (const QString& column : sync_changed_columns::trackedColumns(table)) {
        // The first three bound values fill the SELECT list; the last `table` belongs to the
        // guard's condition.
        executeForIdSlices(
            s,
            QStringLiteral("INSERT INTO main.sync_unanswered_pushes (target_table, row_id, "
                           "column_name, sent, pushed_at) SELECT ?, \"%1\".id, ?, \"%1\".\"%2\", ? "
                           "FROM main.\"%1\" WHERE %3 AND \"%1\".id")
                .arg(table, column, sync_push_guard::notEditedSinceReadCondition(table)),
            {table, column, int64_t(nowMs), table}, rowIds);
    }
}

void forget(DbSession& s, const QString& table, const QStringList& rowIds) {
    if (rowIds.isEmpty() || !anyRemembered(s)) return;
    executeForIdSlices(s,
                       QStringLiteral("DELETE FROM main.sync_unanswered_pushes WHERE "
                                      "target_table = ? AND row_id"),
                       {table}, rowIds);
}

void dropExpired(DbSession& s, qint64 nowMs) {
    // The comparison is strict: with kKeptMs at 300000 and nowMs at 1000000, a push from 700000
    // stays and one from 699999 goes.
    const std::vector<SqliteValue> cutoff = {int64_t(nowMs - sync_replaced_values::kKeptMs)};
    // Looks before deleting, so a call with nothing expired writes nothing.
    if (s.selectInt(QStringLiteral("SELECT EXISTS (SELECT 1 FROM main.sync_unanswered_pushes "
                                   "WHERE pushed_at < ?)"),
                    cutoff) == 0) {
        return;
    }
    s.execute(QStringLiteral("DELETE FROM main.sync_unanswered_pushes WHERE pushed_at < ?"),
              cutoff);
}

bool anyRemembered(DbSession& s) {
    return s.selectInt(
               QStringLiteral("SELECT EXISTS (SELECT 1 FROM main.sync_unanswered_pushes)")) != 0;
}

void clear(DbSession& s) { s.execute(QStringLiteral("DELETE FROM main.sync_unanswered_pushes")); }

std::optional<OwnCopy> ownCopy(DbSession& s, const QString& table, const QString& rowId,
                               const QHash<QString, SqliteValue>& pulled, qint64 nowMs) {
    const std::vector<ResultRow> rows = s.select(
        QStringLiteral("SELECT column_name, sent, pushed_at, seen FROM "
                       "main.sync_unanswered_pushes WHERE target_table = ? AND row_id = ?"),
        {table, rowId});
    if (rows.empty()) return std::nullopt;
    QHash<QString, SqliteValue> sent;
    bool same = true;
    bool compared = false;
    bool seen = false;
    bool expired = false;
    qint64 pushedAt = nowMs;
    for (const ResultRow& row : rows) {
        const SqliteValue at = columnValue(row, QStringLiteral("pushed_at"));
        if (const auto* ms = std::get_if<int64_t>(&at)) {
            pushedAt = *ms;
            if (*ms < nowMs - sync_replaced_values::kKeptMs) expired = true;
        }
        const SqliteValue flag = columnValue(row, QStringLiteral("seen"));
        if (const auto* f = std::get_if<int64_t>(&flag); f && *f) seen = true;
        const QString column = columnText(row, QStringLiteral("column_name"));
        sent.insert(column, columnValue(row, QStringLiteral("sent")));
        const auto value = pulled.constFind(column);
        // A column the pulled row doesn't carry neither confirms nor contradicts the push.
        if (value == pulled.cend()) continue;
        compared = true;
        if (!sync_replaced_values::sameStoredValue(*value, sent.value(column))) same = false;
    }
    // The till's own copies come one after the other: one that differs after one was seen
    // is another till's, later than the push.
    if (expired || (!same && seen)) {
        // For example, 5 was sent: pulling 5 marks it seen, and pulling 7 afterwards ends the
        // memory here. Had 7 come first, the records would stay, as the till's own copy may still
        // follow.
        forget(s, table, {rowId});
        return std::nullopt;
    }
    // A pulled row that carries none of the remembered columns is no proof that the push landed.
    if (!same || !compared) return std::nullopt;
    if (!seen) {
        // The records are kept after a match, because the same copy can be pulled again; the flag
        // covers all columns of the row.
        s.execute(QStringLiteral("UPDATE main.sync_unanswered_pushes SET seen = 1 WHERE "
                                 "target_table = ? AND row_id = ?"),
                  {table, rowId});
    }
    return OwnCopy{pushedAt, unchangedSince(s, table, rowId, sent)};
}

}  // namespace sync_unanswered_pushes
