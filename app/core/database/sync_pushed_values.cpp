/*
 * Remembers, for the life of the connection, which values a pushed column replaced and which value
 * was sent in their place. TEMP triggers collect the old values in sync_replaced_values while a
 * row is edited; remember() joins them with the row's current content into sync_pushed_values, and
 * live() returns these grouped by row until they expire. keepAsChangedHere() goes the other way
 * and turns remembered columns back into local changes. remember() must run before the row's
 * changed-columns entry and its push guard entry are dropped: it reads both, and deleting the
 * former also deletes the replaced values.
 */
#include "core/database/sync_pushed_values.h"

#include <algorithm>
#include <optional>

#include "core/database/db_session.h"
#include "core/database/schema_creation.h"
#include "core/database/sql_id_slices.h"
#include "core/database/sync_changed_columns.h"
#include "core/database/sync_push_guard.h"

namespace sync_pushed_values {
namespace {

// ensure() creates this table last, so finding it means that sync_replaced_values and the triggers
// were created before it.
bool exists(DbSession& s) {
    return s.selectInt(QStringLiteral("SELECT COUNT(*) FROM temp.sqlite_master WHERE type = "
                                      "'table' AND name = 'sync_pushed_values'")) > 0;
}

// Table and column names come from the declared schema, never from input. Every value a
// column held since its row was last synced, taken at each change: for a synced row, or one
// that waits with changes of its own already.
QString replacedTriggerStatement(const QString& table) {
    QStringList inserts;
    for (const QString& column : sync_changed_columns::trackedColumns(table)) {
        // The old value is kept, not the new one: a price going 10, 12, 15 leaves 10 and 12 here,
        // and 15 is read from the row itself. Going 10, 12, 10 leaves 10 and 12 too, so the
        // replaced values can include the one that is sent.
        inserts << QStringLiteral(
                       "  INSERT OR IGNORE INTO sync_replaced_values (target_table, row_id, "
                       "column_name, value) SELECT '%1', NEW.id, '%2', OLD.\"%2\" WHERE "
                       "OLD.\"%2\" IS NOT NEW.\"%2\";\n")
                       .arg(table, column);
    }
    // The condition matches that of the trigger that opens the changed-columns entry, so both act
    // on the same updates, whichever of them SQLite runs first.
    return QStringLiteral(
               "CREATE TEMP TRIGGER IF NOT EXISTS trg_%1_sync_replaced_values\n"
               "AFTER UPDATE ON main.%1\n"
               "FOR EACH ROW\n"
               "WHEN OLD.sync_status = 'synced' OR EXISTS (SELECT 1 FROM main.sync_changed_columns "
               "WHERE target_table = '%1' AND row_id = OLD.id)\n"
               "BEGIN\n"
               "%2"
               "END")
        .arg(table, inserts.join(QString()));
}

// The value the row holds now of the column a replaced value names.
QString currentValueCase(const QString& table) {
    // With no tracked columns the CASE would have no WHEN and be a syntax error; remember()
    // returns before building it for such a table.
    QStringList whens;
    for (const QString& column : sync_changed_columns::trackedColumns(table)) {
        whens << QStringLiteral("WHEN '%1' THEN t.\"%1\"").arg(column);
    }
    return QStringLiteral("CASE r.column_name %1 END").arg(whens.join(QLatin1Char(' ')));
}

}  // namespace

// The triggers attach to main.sync_changed_columns and the synced tables, so these must exist
// already; sync_changed_columns::ensure() provides the former.
void ensure(DbSession& s) {
    if (exists(s)) return;
    s.execute(
        QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS sync_replaced_values (\n"
                       "  target_table TEXT NOT NULL,\n"
                       "  row_id TEXT NOT NULL,\n"
                       "  column_name TEXT NOT NULL,\n"
                       "  value,\n"
                       "  PRIMARY KEY (target_table, row_id, column_name, value)\n"
                       ")"));
    // Goes with the row's entry of changed columns, however that goes.
    s.execute(QStringLiteral(
        "CREATE TEMP TRIGGER IF NOT EXISTS trg_sync_changed_columns_replaced_values\n"
        "AFTER DELETE ON main.sync_changed_columns\n"
        "FOR EACH ROW\n"
        "BEGIN\n"
        "  DELETE FROM sync_replaced_values WHERE target_table = OLD.target_table AND row_id = "
        "OLD.row_id;\n"
        "END"));
    for (const QString& table : syncPendingTriggerTables()) {
        s.execute(replacedTriggerStatement(table));
    }
    // replaced and sent have no declared type, so SQLite stores them as bound, without turning
    // text into numbers or the reverse. The key allows several replaced values per column, with
    // sent, pushed_at and echoed repeated on each of those rows.
    s.execute(
        QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS sync_pushed_values (\n"
                       "  target_table TEXT NOT NULL,\n"
                       "  row_id TEXT NOT NULL,\n"
                       "  column_name TEXT NOT NULL,\n"
                       "  replaced,\n"
                       "  sent,\n"
                       "  pushed_at INTEGER NOT NULL,\n"
                       "  echoed INTEGER NOT NULL DEFAULT 0,\n"
                       "  PRIMARY KEY (target_table, row_id, column_name, replaced)\n"
                       ")"));
}

// Empties the tables but keeps the triggers, so recording goes on with the next edit.
void clear(DbSession& s) {
    if (!exists(s)) return;
    s.execute(QStringLiteral("DELETE FROM temp.sync_pushed_values"));
    s.execute(QStringLiteral("DELETE FROM temp.sync_replaced_values"));
}

void remember(DbSession& s, const QString& table, const QStringList& rowIds, qint64 nowMs) {
    // Only the columns the row's entry names: a column a pull merged into the waiting row
    // left its values behind too, but it is the server's.
    if (rowIds.isEmpty() || sync_changed_columns::trackedColumns(table).isEmpty()) return;
    // The query below names the TEMP tables of both modules. If they are only created now they are
    // empty, and nothing is remembered.
    ensure(s);
    sync_push_guard::ensure(s);
    // sent is the row's content at the time of this call, which equals what was pushed only while
    // the row is unedited; the NOT EXISTS on the edited flag leaves out the others. The ORDER BY
    // brings the values of one column together, which the loop below depends on. %3 stays open
    // until each slice fills in its own placeholders.
    const QString sql =
        QStringLiteral(
            "SELECT r.row_id AS row_id, r.column_name AS column_name, r.value AS replaced, %1 AS "
            "sent FROM temp.sync_replaced_values r JOIN main.\"%2\" t ON t.id = r.row_id WHERE "
            "r.target_table = ? AND r.row_id IN (%3) AND instr((SELECT c.columns FROM "
            "main.sync_changed_columns c WHERE c.target_table = r.target_table AND c.row_id = "
            "r.row_id), ',' || r.column_name || ',') > 0 AND NOT EXISTS (SELECT 1 FROM "
            "temp.sync_push_in_flight f WHERE f.target_table = r.target_table AND f.row_id = "
            "r.row_id AND f.edited = 1) ORDER BY r.row_id, r.column_name")
            .arg(currentValueCase(table), table);
    forEachIdSlice(rowIds, [&](const QStringList& slice) {
        std::vector<SqliteValue> args = {table};
        for (const QString& id : slice) args.emplace_back(id);
        const std::vector<ResultRow> rows = s.select(sql.arg(sqlPlaceholders(slice.size())), args);
        // There is no increment here: the inner loop moves i past the whole group of one row and
        // column. It always takes at least the group's first row, so the loop ends.
        for (size_t i = 0; i < rows.size();) {
            const SqliteValue rowId = *rows[i].find(QStringLiteral("row_id"));
            const SqliteValue column = *rows[i].find(QStringLiteral("column_name"));
            const SqliteValue sent = *rows[i].find(QStringLiteral("sent"));
            // The same value pushed again (a stale copy answered) keeps its first time: two
            // tills that each take the other's copy for stale stop when the memory ends.
            int64_t pushedAt = nowMs;
            int64_t echoed = 0;
            const std::vector<SqliteValue> key = {table, rowId, column};
            // One row is enough to look at, because all rows of a column share the same sent,
            // pushed_at and echoed.
            if (const auto before = s.selectFirst(
                    QStringLiteral("SELECT sent, pushed_at, echoed FROM temp.sync_pushed_values "
                                   "WHERE target_table = ? AND row_id = ? AND column_name = ? "
                                   "LIMIT 1"),
                    key)) {
                // If 12 was pushed at 1000 and is pushed again at 5000, the time stays 1000 and
                // echoed is kept; pushing 15 at 5000 starts over with 5000 and 0.
                if (sameStoredValue(*before->find(QStringLiteral("sent")), sent)) {
                    pushedAt = std::get<int64_t>(*before->find(QStringLiteral("pushed_at")));
                    echoed = std::get<int64_t>(*before->find(QStringLiteral("echoed")));
                }
                // The earlier rows go even when the value is the same, so that the list of
                // replaced values is rebuilt from what the triggers hold now.
                s.execute(QStringLiteral("DELETE FROM temp.sync_pushed_values WHERE "
                                         "target_table = ? AND row_id = ? AND column_name = ?"),
                          key);
            }
            for (; i < rows.size() && *rows[i].find(QStringLiteral("row_id")) == rowId &&
                   *rows[i].find(QStringLiteral("column_name")) == column;
                 ++i) {
                // One row per replaced value: 10 and 12 replaced by 15 give two rows, both with
                // sent 15.
                s.execute(QStringLiteral("INSERT OR IGNORE INTO temp.sync_pushed_values "
                                         "(target_table, row_id, column_name, replaced, sent, "
                                         "pushed_at, echoed) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                          {table, rowId, column, *rows[i].find(QStringLiteral("replaced")), sent,
                           pushedAt, echoed});
            }
        }
    });
}

// Treats integer 12 and real 12.0 as the same, since a number may come back in the other storage
// class. Text "12" and the number 12 differ, and NULL equals only NULL.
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

// The zero character keeps the two parts apart, so that "ab" with "c" and "a" with "bc" give
// different keys. Look up the result of live() with this function.
QString rowKey(const QString& table, const QString& rowId) { return table + QChar(0) + rowId; }

QHash<QString, std::vector<Entry>> live(DbSession& s, qint64 nowMs) {
    QHash<QString, std::vector<Entry>> out;
    if (!exists(s)) return out;
    // An entry exactly kKeptMs old is still kept; one a millisecond older is dropped.
    const std::vector<SqliteValue> cutoff = {int64_t(nowMs - kKeptMs)};
    // Looking first means that a call with nothing expired runs no DELETE.
    if (s.selectInt(QStringLiteral("SELECT EXISTS (SELECT 1 FROM temp.sync_pushed_values WHERE "
                                   "pushed_at < ?)"),
                    cutoff) != 0) {
        s.execute(QStringLiteral("DELETE FROM temp.sync_pushed_values WHERE pushed_at < ?"),
                  cutoff);
    }
    for (const ResultRow& row :
         s.select(QStringLiteral("SELECT target_table, row_id, column_name, replaced, sent, "
                                 "echoed FROM temp.sync_pushed_values"))) {
        const auto text = [&](const char* name) {
            const SqliteValue* value = row.find(QString::fromLatin1(name));
            const auto* t = value ? std::get_if<QString>(value) : nullptr;
            return t ? *t : QString();
        };
        // The reference stays valid for this pass, as nothing else is inserted into the hash
        // before the next row.
        std::vector<Entry>& entries = out[rowKey(text("target_table"), text("row_id"))];
        const QString column = text("column_name");
        auto entry = std::find_if(entries.begin(), entries.end(),
                                  [&](const Entry& e) { return e.column == column; });
        // The first row met for a column makes its Entry; further rows add just their replaced
        // value, so the two rows for 10 and 12 become one Entry holding both.
        if (entry == entries.end()) {
            Entry made;
            made.column = column;
            made.sent = *row.find(QStringLiteral("sent"));
            const SqliteValue* echoed = row.find(QStringLiteral("echoed"));
            made.echoed = echoed && std::get_if<int64_t>(echoed) && *std::get_if<int64_t>(echoed);
            entries.push_back(std::move(made));
            // push_back may move the vector's storage, so the iterator is taken again.
            entry = entries.end() - 1;
        }
        entry->replaced.push_back(*row.find(QStringLiteral("replaced")));
    }
    return out;
}

// Updates all rows of the column together, since live() and remember() each take the flag from a
// single one of them. The TEMP table must exist.
void markEchoed(DbSession& s, const QString& table, const QString& rowId, const QString& column) {
    s.execute(QStringLiteral("UPDATE temp.sync_pushed_values SET echoed = 1 WHERE target_table = "
                             "? AND row_id = ? AND column_name = ?"),
              {table, rowId, column});
}

// Removes the pushed values alone; what sync_replaced_values holds for the column stays.
void forget(DbSession& s, const QString& table, const QString& rowId, const QString& column) {
    s.execute(QStringLiteral("DELETE FROM temp.sync_pushed_values WHERE target_table = ? AND "
                             "row_id = ? AND column_name = ?"),
              {table, rowId, column});
}

void forgetRow(DbSession& s, const QString& table, const QString& rowId) {
    // Can be called on a connection where nothing was ever pushed.
    if (!exists(s)) return;
    s.execute(
        QStringLiteral("DELETE FROM temp.sync_pushed_values WHERE target_table = ? AND row_id = ?"),
        {table, rowId});
}

void keepAsChangedHere(DbSession& s, const QString& table, const QString& rowId,
                       const std::vector<Entry>& columns) {
    if (columns.empty()) return;
    ensure(s);
    // Waiting again; the entry this opens for the synced row names no column yet.
    s.execute(QStringLiteral("UPDATE \"%1\" SET sync_status = 'pending' WHERE id = ? AND "
                             "sync_status = 'synced'")
                  .arg(table),
              {rowId});
    // Columns already listed are kept: an entry of ",name," given price ends as ",name,price,".
    QSet<QString> changed = sync_changed_columns::read(s, table, rowId).value_or(QSet<QString>());
    for (const Entry& entry : columns) {
        changed.insert(entry.column);
        // The next remember() starts from sync_replaced_values, so without these rows it would
        // find nothing for the column and its next push would go unremembered.
        for (const SqliteValue& replaced : entry.replaced) {
            s.execute(QStringLiteral("INSERT OR IGNORE INTO temp.sync_replaced_values "
                                     "(target_table, row_id, column_name, value) VALUES (?, ?, "
                                     "?, ?)"),
                      {table, rowId, entry.column, replaced});
        }
    }
    // write() updates an existing entry in place. Deleting and inserting it anew would fire the
    // delete trigger and take the replaced values just added with it.
    sync_changed_columns::write(s, table, rowId, changed);
}

}  // namespace sync_pushed_values
