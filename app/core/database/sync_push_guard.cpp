/*
 * Flags rows that change between being read for a push and being marked afterwards. ensure() sets
 * up a TEMP table and its triggers, the recordHandedOutSql() statement enters the rows read, and
 * the triggers set edited on later updates. The marking statement adds
 * notEditedSinceReadCondition() to pass over flagged rows; forget() comes after it, since the
 * condition reads the entries forget() removes.
 */
#include "core/database/sync_push_guard.h"

#include "core/database/db_session.h"
#include "core/database/schema_creation.h"
#include "core/database/sql_id_slices.h"

namespace sync_push_guard {
namespace {
const QString kTable = QStringLiteral("sync_push_in_flight");

bool exists(DbSession& s) {
    return s.selectInt(QStringLiteral("SELECT COUNT(*) FROM temp.sqlite_master "
                                      "WHERE type = 'table' AND name = ?"),
                       {kTable}) > 0;
}

// Table names come from the fixed list of synced tables, never from input.
QString triggerStatement(const QString& table) {
    // A move from pending to synced is taken as the sync's mark and sets no flag, while an update
    // that leaves the status at pending or synced does. Within a trigger body SQLite refuses a
    // schema prefix on the updated table, hence the bare name there.
    return QStringLiteral(
               "CREATE TEMP TRIGGER IF NOT EXISTS trg_%1_edited_after_push_read\n"
               "AFTER UPDATE ON main.%1\n"
               "FOR EACH ROW\n"
               "WHEN NOT (NEW.sync_status IN ('synced', 'failed') "
               "AND NEW.sync_status IS NOT OLD.sync_status)\n"
               "BEGIN\n"
               "  UPDATE sync_push_in_flight SET edited = 1\n"
               "  WHERE target_table = '%1' AND row_id = NEW.id;\n"
               "END")
        .arg(table);
}
}  // namespace

void ensure(DbSession& s) {
    if (exists(s)) return;
    s.execute(
        QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS sync_push_in_flight (\n"
                       "  target_table TEXT NOT NULL,\n"
                       "  row_id TEXT NOT NULL,\n"
                       "  edited INTEGER NOT NULL DEFAULT 0,\n"
                       "  PRIMARY KEY (target_table, row_id)\n"
                       ")"));
    for (const QString& table : syncPendingTriggerTables()) s.execute(triggerStatement(table));
}

// rowsFrom must contain a WHERE clause: without one SQLite reads the ON of ON CONFLICT as a join
// condition.
QString recordHandedOutSql(const QString& rowsFrom) {
    // A row remembered already only has its flag cleared: a replace would delete and insert
    // its entry again on every read of the pending rows.
    return QStringLiteral(
               "INSERT INTO temp.sync_push_in_flight (target_table, row_id, edited) "
               "SELECT ?, t.id, 0 %1 "
               "ON CONFLICT (target_table, row_id) DO UPDATE SET edited = 0 WHERE edited <> 0")
        .arg(rowsFrom);
}

// A row that was never handed out has no entry and passes. The id is qualified with the table's
// own name, so the enclosing statement must not alias the table.
QString notEditedSinceReadCondition(const QString& table) {
    return QStringLiteral(
               "NOT EXISTS (SELECT 1 FROM temp.sync_push_in_flight f "
               "WHERE f.target_table = ? AND f.row_id = \"%1\".id AND f.edited = 1)")
        .arg(table);
}

void forget(DbSession& s, const QString& table, const QStringList& rowIds) {
    if (rowIds.isEmpty()) return;
    executeForIdSlices(
        s, QStringLiteral("DELETE FROM temp.sync_push_in_flight WHERE target_table = ? AND row_id"),
        {table}, rowIds);
}

void clear(DbSession& s) {
    if (exists(s)) s.execute(QStringLiteral("DELETE FROM temp.sync_push_in_flight"));
}

}  // namespace sync_push_guard
