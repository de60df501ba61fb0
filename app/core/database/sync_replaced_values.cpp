/*
 * Tells which columns of a row were changed here, what the server held before, and what was sent,
 * so that a pull can recognise a stale copy. An edit fires a TEMP trigger that saves the old row
 * in the table's sync_known_ table; remember compares that saved row with the row now, writes the
 * differences to sync_replaced_values and moves the saved row forward to what was sent. live and
 * pushedRow read the differences back, grouped by row and column, and keepAsChangedHere queues a
 * row for upload again. ServerCopyWrites silences the triggers while the server's own values are
 * written. The file's tables must exist before a tracked column is edited, since the triggers read
 * and write them.
 */
#include "core/database/sync_replaced_values.h"

#include <algorithm>
#include <optional>

#include "core/database/db_session.h"
#include "core/database/schema_creation.h"
#include "core/database/sql_id_slices.h"
#include "core/database/sync_changed_columns.h"
#include "core/database/sync_push_guard.h"

namespace sync_replaced_values {
namespace {

// The connection's part is made once per connection; its mark table stands for all of it.
bool onConnection(DbSession& s) {
    // temp.sqlite_master lists only what this connection created, so another connection's mark
    // table never counts here.
    return s.selectInt(QStringLiteral("SELECT COUNT(*) FROM temp.sqlite_master WHERE type = "
                                      "'table' AND name = 'sync_server_copy_writes'")) > 0;
}

// Table and column names below come from the declared schema, never from input.
bool isTracked(const QString& table) {
    // Only tables that pass both tests get a sync_known_ table. A statement naming that table for
    // any other would fail, so callers ask this first or walk a list filtered by it.
    return syncPendingTriggerTables().contains(table) &&
           !sync_changed_columns::trackedColumns(table).isEmpty();
}

QString knownTable(const QString& table) { return QStringLiteral("sync_known_") + table; }

// The prefix goes outside the quotes: with OLD. the columns a and b give OLD."a", OLD."b".
QString quotedColumns(const QStringList& columns, const QString& prefix = QString()) {
    QStringList out;
    for (const QString& column : columns) out << prefix + QLatin1Char('"') + column + '"';
    return out.join(QStringLiteral(", "));
}

// The row as the server had it, taken at the first edit of a tracked column since the row
// was last synced (a synced row, or one that waits for columns that never travel). Only a
// statement that sets a tracked column runs it: a sale's stock move, the most frequent write,
// and the status marks never do. A TEMP trigger names the table it writes unqualified, and no
// TEMP table of that name exists: it writes the file's.
QString knownRowTriggerStatement(const QString& table) {
    const QStringList columns = sync_changed_columns::trackedColumns(table);
    QStringList changed;
    for (const QString& column : columns) {
        // IS NOT treats NULL as a value: NULL to 5 counts as a change and NULL to NULL does not.
        // With <> both would yield NULL and the first change would be missed.
        changed << QStringLiteral("OLD.\"%1\" IS NOT NEW.\"%1\"").arg(column);
    }
    // A synced row is what the server holds, so its old values replace any row saved before. A
    // waiting row is saved only if it has an entry in sync_changed_columns and nothing saved yet,
    // so later edits can't overwrite the server's values: 10 changed to 12 and then to 15 before a
    // push leaves 10 saved. A waiting row without an entry, such as one never sent, is not taken.
    return QStringLiteral(
               "CREATE TEMP TRIGGER IF NOT EXISTS trg_%1_sync_known_row\n"
               "AFTER UPDATE OF %4 ON main.%1\n"
               "FOR EACH ROW\n"
               "WHEN (%2) AND NOT EXISTS (SELECT 1 FROM temp.sync_server_copy_writes) AND "
               "(OLD.sync_status = 'synced' OR (EXISTS (SELECT 1 FROM main.sync_changed_columns "
               "WHERE target_table = '%1' AND row_id = OLD.id) AND NOT EXISTS (SELECT 1 FROM "
               "main.%3 WHERE id = OLD.id)))\n"
               "BEGIN\n"
               "  INSERT OR REPLACE INTO %3 (id, %4) VALUES (OLD.id, %5);\n"
               "END")
        .arg(table, changed.join(QStringLiteral(" OR ")), knownTable(table), quotedColumns(columns),
             quotedColumns(columns, QStringLiteral("OLD.")));
}

// Does nothing for a table that isn't tracked, so callers such as forgetRow need not check.
void dropKnown(DbSession& s, const QString& table, const QStringList& rowIds) {
    if (rowIds.isEmpty() || !isTracked(table)) return;
    executeForIdSlices(s, QStringLiteral("DELETE FROM main.%1 WHERE id").arg(knownTable(table)), {},
                       rowIds);
}

// The row as it is now becomes the one the server holds.
void knowAsSent(DbSession& s, const QString& table, const QStringList& rowIds) {
    // Copies from the live table, so it is right only for rows that still hold what was sent;
    // remember passes just those that met the push guard's condition. The table must be tracked,
    // as no check is made here.
    if (rowIds.isEmpty()) return;
    const QString columns = quotedColumns(sync_changed_columns::trackedColumns(table));
    executeForIdSlices(s,
                       QStringLiteral("INSERT OR REPLACE INTO main.%1 (id, %2) SELECT id, %2 "
                                      "FROM main.\"%3\" WHERE id")
                           .arg(knownTable(table), columns, table),
                       {}, rowIds);
}

// One remembered (column, replaced value) of a row into the row's pushes.
void addTo(PushedRow& pushed, const ResultRow& row) {
    // Each stored record carries one replaced value, so a column may come in several. The records
    // (price, 10, 15) and (price, 12, 15) end as one entry with replaced 10 and 12 and sent 15.
    // The sent value is read from the first record only, which is enough because remember writes
    // the same one to all records of a column.
    const QString column = columnText(row, QStringLiteral("column_name"));
    auto entry = std::find_if(pushed.columns.begin(), pushed.columns.end(),
                              [&](const Entry& e) { return e.column == column; });
    if (entry == pushed.columns.end()) {
        pushed.columns.push_back(Entry{column, {}, columnValue(row, QStringLiteral("sent"))});
        // push_back may move the vector's storage, which makes the iterator from find_if invalid,
        // so it is taken again.
        entry = pushed.columns.end() - 1;
    }
    entry->replaced.push_back(columnValue(row, QStringLiteral("replaced")));
    const SqliteValue echoed = columnValue(row, QStringLiteral("echoed"));
    if (const auto* flag = std::get_if<int64_t>(&echoed); flag && *flag) pushed.echoed = true;
}

// Rows known of a row that neither waits with a column changed here nor has a push
// remembered: nothing reads them again, and the next edit takes the row anew.
QString unusedKnownRows(const QString& table) {
    // Returned from FROM onwards so that the same condition serves both the EXISTS test and the
    // DELETE in dropLeftovers, and the two can't drift apart.
    return QStringLiteral(
               "FROM main.%1 k WHERE NOT EXISTS (SELECT 1 FROM main.sync_replaced_values v WHERE "
               "v.target_table = '%2' AND v.row_id = k.id) AND NOT EXISTS (SELECT 1 FROM "
               "main.sync_changed_columns c WHERE c.target_table = '%2' AND c.row_id = k.id)")
        .arg(knownTable(table), table);
}

}  // namespace

QStringList tableStatements() {
    QStringList statements;
    for (const QString& table : syncPendingTriggerTables()) {
        if (!isTracked(table)) continue;
        // No declared types: a value is kept exactly as the row held it.
        statements << QStringLiteral(
                          "CREATE TABLE IF NOT EXISTS %1 (id TEXT PRIMARY KEY, %2) WITHOUT ROWID")
                          .arg(knownTable(table),
                               quotedColumns(sync_changed_columns::trackedColumns(table)));
    }
    // The replaced value is part of the key because one column can have several, one record for
    // each. An integer and a real of the same number collide in the key, so 10 and 10.0 are stored
    // once.
    statements << QStringLiteral(
        "CREATE TABLE IF NOT EXISTS sync_replaced_values (\n"
        "  target_table TEXT NOT NULL,\n"
        "  row_id TEXT NOT NULL,\n"
        "  column_name TEXT NOT NULL,\n"
        "  replaced,\n"
        "  sent,\n"
        "  pushed_at INTEGER NOT NULL,\n"
        "  echoed INTEGER NOT NULL DEFAULT 0,\n"
        "  PRIMARY KEY (target_table, row_id, column_name, replaced)\n"
        ")");
    return statements;
}

// Can be run again at any time, since each statement creates only what is missing.
void ensureTables(DbSession& s) {
    for (const QString& statement : tableStatements()) s.execute(statement);
}

void ensure(DbSession& s) {
    if (onConnection(s)) return;
    // Normally empty, which lets the triggers act. A single row in it, put there by
    // ServerCopyWrites, makes their NOT EXISTS test fail.
    s.execute(
        QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS sync_server_copy_writes (\n"
                       "  held INTEGER PRIMARY KEY\n"
                       ")"));
    for (const QString& table : syncPendingTriggerTables()) {
        if (isTracked(table)) s.execute(knownRowTriggerStatement(table));
    }
}

void dropLeftovers(DbSession& s, qint64 nowMs) {
    // With kKeptMs at 300000 and nowMs at 1000000 the cutoff is 700000: a push at 699999 is
    // dropped and one at 700000 stays.
    const std::vector<SqliteValue> cutoff = {int64_t(nowMs - kKeptMs)};
    // Most opens find nothing: reads, not writes, tell.
    if (s.selectInt(QStringLiteral("SELECT EXISTS (SELECT 1 FROM main.sync_replaced_values WHERE "
                                   "pushed_at < ?)"),
                    cutoff) != 0) {
        s.execute(QStringLiteral("DELETE FROM main.sync_replaced_values WHERE pushed_at < ?"),
                  cutoff);
    }
    // Runs after the old pushes are gone, because a known row counts as used while a push of it is
    // stored. The other way round, rows whose last push has just expired would stay until the next
    // call.
    for (const QString& table : syncPendingTriggerTables()) {
        if (!isTracked(table)) continue;
        const QString unused = unusedKnownRows(table);
        if (s.selectInt(QStringLiteral("SELECT EXISTS (SELECT 1 %1)").arg(unused)) == 0) continue;
        s.execute(QStringLiteral("DELETE FROM main.%1 WHERE id IN (SELECT k.id %2)")
                      .arg(knownTable(table), unused));
    }
}

// Empties the tables but keeps them, and leaves the connection's mark and triggers in place, so
// edits made afterwards are taken as before.
void clear(DbSession& s) {
    s.execute(QStringLiteral("DELETE FROM main.sync_replaced_values"));
    for (const QString& table : syncPendingTriggerTables()) {
        if (isTracked(table))
            s.execute(QStringLiteral("DELETE FROM main.%1").arg(knownTable(table)));
    }
}

// Must be called while the rows still have their entries in sync_changed_columns: the query joins
// on them, and a row without one is passed over silently.
void remember(DbSession& s, const QString& table, const QStringList& rowIds, qint64 nowMs) {
    if (rowIds.isEmpty() || !isTracked(table)) return;
    // Only rows edited here since they were last synced have a known row: a push of new
    // rows, the most of them, ends here.
    const QString known = knownTable(table);
    if (s.selectInt(QStringLiteral("SELECT EXISTS (SELECT 1 FROM main.%1)").arg(known)) == 0) {
        return;
    }
    sync_push_guard::ensure(s);
    const QStringList columns = sync_changed_columns::trackedColumns(table);
    QStringList selected;
    for (const QString& column : columns) {
        // Both tables have the same column names, so the aliases tell the value before the edit
        // (k.) from the value now (t.).
        selected
            << QStringLiteral("k.\"%1\" AS \"k.%1\", \"%2\".\"%1\" AS \"t.%1\"").arg(column, table);
    }
    // Only the columns the row's entry names: a column a pull merged into the waiting row
    // is the server's.
    const QString sql =
        QStringLiteral(
            "SELECT k.id AS row_id, c.columns AS changed, %1 FROM main.%2 k JOIN "
            "main.sync_changed_columns c ON c.target_table = ? AND c.row_id = k.id JOIN "
            "main.\"%3\" ON \"%3\".id = k.id WHERE k.id IN (%4) AND %5")
            .arg(selected.join(QStringLiteral(", ")), known, table, QStringLiteral("%1"),
                 sync_push_guard::notEditedSinceReadCondition(table));
    forEachIdSlice(rowIds, [&](const QStringList& slice) {
        // Bound in the order of the placeholders: the table for the join, the ids of the slice,
        // then the table again for the push guard's condition.
        std::vector<SqliteValue> args = {table};
        for (const QString& id : slice) args.emplace_back(id);
        args.emplace_back(table);
        QStringList remembered;
        QStringList nothingToRemember;
        // The query text still holds one %1, put back on purpose when it was built, and here it
        // becomes as many placeholders as the slice has ids. A row edited since it was read
        // doesn't come back from the query and lands in neither list, so its known row stays as it
        // was.
        for (const ResultRow& row : s.select(sql.arg(sqlPlaceholders(slice.size())), args)) {
            const QString rowId = columnText(row, QStringLiteral("row_id"));
            bool any = false;
            for (const QString& column :
                 sync_changed_columns::parse(columnText(row, QStringLiteral("changed")))) {
                // An entry can name a column that isn't tracked; it has no k. or t. value in the
                // result.
                if (!columns.contains(column)) continue;
                const SqliteValue replaced = columnValue(row, QStringLiteral("k.") + column);
                const SqliteValue sent = columnValue(row, QStringLiteral("t.") + column);
                if (sameStoredValue(replaced, sent)) continue;  // changed and changed back
                any = true;
                const std::vector<SqliteValue> key = {table, rowId, column};
                // The same value pushed again (a stale copy answered) keeps its first time,
                // and every value replaced before stays one a copy may bring back.
                int64_t pushedAt = nowMs;
                const std::vector<ResultRow> before = s.select(
                    QStringLiteral("SELECT replaced, sent, pushed_at FROM "
                                   "main.sync_replaced_values WHERE target_table = ? AND row_id "
                                   "= ? AND column_name = ?"),
                    key);
                // Say 10 was replaced by 12 and pushed, and now 15 is sent. The known row holds 12
                // since the first push, and the earlier record adds 10, so both 12 and 10 are
                // stored as replaced by 15.
                std::vector<SqliteValue> allReplaced = {replaced};
                for (const ResultRow& earlier : before) {
                    allReplaced.push_back(columnValue(earlier, QStringLiteral("replaced")));
                    // Keeping the first time stops a value that is sent over and over from
                    // extending its own memory. If 12 was pushed at 1000 and is sent again at
                    // 5000, the time stays 1000; if 15 is sent instead, it becomes 5000.
                    if (sameStoredValue(columnValue(earlier, QStringLiteral("sent")), sent)) {
                        const SqliteValue at = columnValue(earlier, QStringLiteral("pushed_at"));
                        if (const auto* ms = std::get_if<int64_t>(&at)) pushedAt = *ms;
                    }
                }
                // The old records have to go first. INSERT OR IGNORE would otherwise keep a record
                // with the same replaced value, along with its former sent value, time and echoed
                // mark. The new records start with echoed at 0.
                if (!before.empty()) forget(s, table, rowId, column);
                for (const SqliteValue& value : allReplaced) {
                    // A value equal to the one sent can't mark a stale copy. If 10 became 12, then
                    // 15, and now 10 is sent again, only 15 and 12 are stored.
                    if (sameStoredValue(value, sent)) continue;
                    s.execute(QStringLiteral("INSERT OR IGNORE INTO main.sync_replaced_values "
                                             "(target_table, row_id, column_name, replaced, sent, "
                                             "pushed_at) VALUES (?, ?, ?, ?, ?, ?)"),
                              {table, rowId, column, value, sent, pushedAt});
                }
            }
            (any ? remembered : nothingToRemember) << rowId;
        }
        // Done after the loop, since the loop needed the former known values. The next push of
        // these rows is then compared with what this one sent.
        knowAsSent(s, table, remembered);
        dropKnown(s, table, nothingToRemember);
    });
}

// Values of the same kind are compared directly. Of different kinds, only an integer and a real
// can match: 5 equals 5.0, but the text 5 equals neither, and a null equals no number.
bool sameStoredValue(const SqliteValue& a, const SqliteValue& b) {
    if (a.index() == b.index()) return a == b;
    const auto number = [](const SqliteValue& v) -> std::optional<double> {
        if (const auto* i = std::get_if<int64_t>(&v)) return double(*i);
        if (const auto* d = std::get_if<double>(&v)) return *d;
        return std::nullopt;
    };
    const std::optional<double> x = number(a);
    const std::optional<double> y = number(b);
    return x && y && *x == *y;
}

// The zero character keeps the two parts apart: without it, table ab with row c and table a with
// row bc would share a key.
QString rowKey(const QString& table, const QString& rowId) { return table + QChar(0) + rowId; }

QHash<QString, PushedRow> live(DbSession& s, qint64 nowMs) {
    QHash<QString, PushedRow> out;
    const std::vector<SqliteValue> cutoff = {int64_t(nowMs - kKeptMs)};
    // Read before the delete, which would otherwise leave no trace of which rows need their known
    // row looked at.
    const std::vector<ResultRow> expired = s.select(
        QStringLiteral("SELECT DISTINCT target_table, row_id FROM main.sync_replaced_values "
                       "WHERE pushed_at < ?"),
        cutoff);
    if (!expired.empty()) {
        s.execute(QStringLiteral("DELETE FROM main.sync_replaced_values WHERE pushed_at < ?"),
                  cutoff);
        // What the server held of a row no push is remembered of is needed again only once
        // the row is edited here, which takes it anew; a row that waits keeps it.
        for (const ResultRow& row : expired) {
            const QString table = columnText(row, QStringLiteral("target_table"));
            if (!isTracked(table)) continue;
            const SqliteValue rowId = columnValue(row, QStringLiteral("row_id"));
            // The expired pushes are already deleted, so the first test sees only younger ones. A
            // row with one column pushed six minutes ago and another a minute ago keeps its known
            // row.
            s.execute(QStringLiteral("DELETE FROM main.%1 WHERE id = ? AND NOT EXISTS (SELECT 1 "
                                     "FROM main.sync_replaced_values WHERE target_table = ? AND "
                                     "row_id = ?) AND NOT EXISTS (SELECT 1 FROM "
                                     "main.sync_changed_columns WHERE target_table = ? AND "
                                     "row_id = ?)")
                          .arg(knownTable(table)),
                      {rowId, table, rowId, table, rowId});
        }
    }
    for (const ResultRow& row :
         s.select(QStringLiteral("SELECT target_table, row_id, column_name, replaced, sent, "
                                 "echoed FROM main.sync_replaced_values"))) {
        // The first record of a row creates its PushedRow through operator[], and later ones add
        // to it.
        addTo(out[rowKey(columnText(row, QStringLiteral("target_table")),
                         columnText(row, QStringLiteral("row_id")))],
              row);
    }
    return out;
}

// Ages aren't checked here: a push past kKeptMs is still returned until live or dropLeftovers has
// removed it.
std::optional<PushedRow> pushedRow(DbSession& s, const QString& table, const QString& rowId) {
    PushedRow pushed;
    for (const ResultRow& row :
         s.select(QStringLiteral("SELECT column_name, replaced, sent, echoed FROM "
                                 "main.sync_replaced_values WHERE target_table = ? AND row_id = ?"),
                  {table, rowId})) {
        addTo(pushed, row);
    }
    if (pushed.columns.empty()) return std::nullopt;
    return pushed;
}

// Marks the records of all the row's columns at once, and changes nothing when the row has none.
void markEchoed(DbSession& s, const QString& table, const QString& rowId) {
    s.execute(QStringLiteral("UPDATE main.sync_replaced_values SET echoed = 1 WHERE target_table "
                             "= ? AND row_id = ?"),
              {table, rowId});
}

// The known row stays, because other columns of the row may still have pushes remembered and
// remember calls this in the middle of its work.
void forget(DbSession& s, const QString& table, const QString& rowId, const QString& column) {
    s.execute(QStringLiteral("DELETE FROM main.sync_replaced_values WHERE target_table = ? AND "
                             "row_id = ? AND column_name = ?"),
              {table, rowId, column});
}

void forgetRow(DbSession& s, const QString& table, const QString& rowId) {
    s.execute(QStringLiteral(
                  "DELETE FROM main.sync_replaced_values WHERE target_table = ? AND row_id = ?"),
              {table, rowId});
    dropKnown(s, table, {rowId});
}

// The answer depends only on whether a known row is stored, so a row edited here and not pushed
// yet has one too, as the trigger took it. A column that was NULL is in the result with a null
// value, not left out.
std::optional<QHash<QString, SqliteValue>> known(DbSession& s, const QString& table,
                                                 const QString& rowId) {
    if (!isTracked(table)) return std::nullopt;
    const auto row = s.selectFirst(
        QStringLiteral("SELECT * FROM main.%1 WHERE id = ?").arg(knownTable(table)), {rowId});
    if (!row) return std::nullopt;
    QHash<QString, SqliteValue> out;
    for (size_t i = 0; i < row->names().size(); ++i) {
        if (row->names()[i] != QLatin1String("id")) out.insert(row->names()[i], row->values()[i]);
    }
    return out;
}

// Updates a known row but never creates one: for a row with nothing saved the call has no effect.
// Columns absent from the values keep what they had.
void setKnown(DbSession& s, const QString& table, const QString& rowId,
              const QHash<QString, SqliteValue>& values) {
    if (!isTracked(table)) return;
    QStringList assignments;
    std::vector<SqliteValue> args;
    // Walks the declared columns and not the keys of the values, so that only names from the
    // schema get into the SQL text.
    for (const QString& column : sync_changed_columns::trackedColumns(table)) {
        const auto value = values.find(column);
        if (value == values.end()) continue;
        assignments << QStringLiteral("\"%1\" = ?").arg(column);
        args.push_back(*value);
    }
    // Without an assignment the UPDATE would have an empty SET list, which is a syntax error.
    if (assignments.isEmpty()) return;
    args.emplace_back(rowId);
    s.execute(QStringLiteral("UPDATE main.%1 SET %2 WHERE id = ?")
                  .arg(knownTable(table), assignments.join(QStringLiteral(", "))),
              args);
}

void keepAsChangedHere(DbSession& s, const QString& table, const QString& rowId,
                       const std::vector<Entry>& columns) {
    // Only the column names of the entries are used; the row must already hold the values to be
    // sent.
    if (columns.empty()) return;
    // Waiting again; the entry this opens for the synced row names no column yet.
    s.execute(QStringLiteral("UPDATE \"%1\" SET sync_status = 'pending' WHERE id = ? AND "
                             "sync_status = 'synced'")
                  .arg(table),
              {rowId});
    // Read after the status change, so that the entry it opened is seen. The new columns are added
    // to those already waiting: an entry with name, given price, ends with both. Writing the new
    // ones alone would lose name from the upload.
    QSet<QString> changed = sync_changed_columns::read(s, table, rowId).value_or(QSet<QString>());
    for (const Entry& entry : columns) changed.insert(entry.column);
    sync_changed_columns::write(s, table, rowId, changed);
}

ServerCopyWrites::ServerCopyWrites(DbSession& s) : s_(s) {
    ensure(s_);
    // Guards can be nested: the first one inserts the row and remembers that it did, and one made
    // while the row is there leaves it alone. Ending the inner guard therefore doesn't switch the
    // triggers back on while the outer one is still writing.
    if (s_.selectInt(
            QStringLiteral("SELECT EXISTS (SELECT 1 FROM temp.sync_server_copy_writes)")) == 0) {
        s_.execute(QStringLiteral("INSERT INTO temp.sync_server_copy_writes (held) VALUES (1)"));
        opened_ = true;
    }
}

ServerCopyWrites::~ServerCopyWrites() {
    if (!opened_) return;
    // A destructor that lets an exception out ends the program, so a failing delete is caught
    // here.
    try {
        s_.execute(QStringLiteral("DELETE FROM temp.sync_server_copy_writes"));
    } catch (...) {
        // The job fails and its transaction, which holds the mark, is rolled back.
    }
}

}  // namespace sync_replaced_values
