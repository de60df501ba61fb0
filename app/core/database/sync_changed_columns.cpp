/*
 * Records, per row, which columns were edited since the last sync, and leaves the recording to
 * SQLite triggers. trackedColumns() picks the columns from the declared schema, triggerStatement()
 * builds an AFTER UPDATE trigger from them, and ensure() installs the table and the triggers. From
 * then on an UPDATE opens or extends an entry by itself; read() and write() convert between the
 * stored text and a set, and the forget functions drop entries. The trigger's append and its
 * instr() test rely on a comma before and after each name, so the column default, parse() and
 * write() must keep to that form.
 */
#include "core/database/sync_changed_columns.h"

#include "core/database/db_session.h"
#include "core/database/schema/app_schema.h"
#include "core/database/schema_creation.h"
#include "core/database/sql_id_slices.h"

namespace sync_changed_columns {
namespace {

bool isLocalOnly(const QString& table, const QString& column) {
    if (column == QLatin1String("id") || column == QLatin1String("sync_status")) return true;
    // A stock move on a synced product therefore opens an entry that stays ",". The updated_at
    // exception holds for products alone: in other tables a change of that column counts as an
    // edit.
    if (table == QLatin1String("products")) {
        return column == QLatin1String("stock_qty") || column == QLatin1String("updated_at");
    }
    if (table == QLatin1String("businesses")) {
        return column == QLatin1String("recovery_code_acknowledged_at");
    }
    return false;
}

}  // namespace

QString tableStatement() {
    // The default "," is the opening comma the trigger appends to: its INSERT gives the key alone,
    // and the first changed column then makes ",name,".
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS sync_changed_columns (\n"
        "  target_table TEXT NOT NULL,\n"
        "  row_id TEXT NOT NULL,\n"
        "  columns TEXT NOT NULL DEFAULT ',',\n"
        "  PRIMARY KEY (target_table, row_id)\n"
        ")\n");
}

QStringList trackedColumns(const QString& table) {
    QStringList columns;
    const TableInfo* info = tableByName(table);
    // An unknown table yields an empty list, the same answer as a table without tracked columns.
    if (!info) return columns;
    for (const ColumnInfo& column : info->columns()) {
        if (!isLocalOnly(table, column.sqlName)) columns << column.sqlName;
    }
    return columns;
}

// Table and column names come from the declared schema, never from input. The entry is
// made for a synced row and extended while it waits; a row that waits without one (new, or
// to be sent whole) stays without.
QString triggerStatement(const QString& table) {
    QStringList appended;
    for (const QString& column : trackedColumns(table)) {
        // IS NOT compares NULL like a value, so a change from or to NULL counts. The commas around
        // the name in instr() keep one column from matching inside a longer name, and a column
        // already listed is not added twice: with ",name," stored, an edit of name and price gives
        // ",name,price,".
        appended << QStringLiteral(
                        "    || CASE WHEN OLD.\"%1\" IS NOT NEW.\"%1\" AND "
                        "instr(columns, ',%1,') = 0 THEN '%1,' ELSE '' END\n")
                        .arg(column);
    }
    // A status-only update of a synced row also opens an entry, with no columns in it. Code that
    // wants such a row sent whole must drop the entry after that update.
    return QStringLiteral(
               "CREATE TRIGGER IF NOT EXISTS trg_%1_sync_changed_columns\n"
               "AFTER UPDATE ON %1\n"
               "FOR EACH ROW\n"
               "WHEN OLD.sync_status = 'synced' OR EXISTS (SELECT 1 FROM sync_changed_columns "
               "WHERE target_table = '%1' AND row_id = OLD.id)\n"
               "BEGIN\n"
               "  INSERT OR IGNORE INTO sync_changed_columns (target_table, row_id) "
               "VALUES ('%1', NEW.id);\n"
               "  UPDATE sync_changed_columns SET columns = columns\n"
               "%2"
               "  WHERE target_table = '%1' AND row_id = NEW.id;\n"
               "END;\n")
        .arg(table, appended.join(QString()));
}

// A trigger that exists keeps its old body, so a change to trackedColumns() reaches an existing
// database only after the old trigger is dropped.
void ensure(DbSession& s) {
    s.execute(tableStatement());
    for (const QString& table : syncPendingTriggerTables()) s.execute(triggerStatement(table));
}

QSet<QString> parse(const QString& stored) {
    QSet<QString> columns;
    for (const QString& name : stored.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        columns.insert(name);
    }
    return columns;
}

bool anyEntry(DbSession& s) {
    return s.selectInt(QStringLiteral("SELECT EXISTS (SELECT 1 FROM sync_changed_columns)")) != 0;
}

std::optional<QSet<QString>> read(DbSession& s, const QString& table, const QString& rowId) {
    const auto row = s.selectFirst(QStringLiteral("SELECT columns FROM sync_changed_columns WHERE "
                                                  "target_table = ? AND row_id = ?"),
                                   {table, rowId});
    // No entry and an entry without columns mean different things to callers: nullopt stands for
    // the whole row, an empty set for no tracked column changed.
    if (!row) return std::nullopt;
    const SqliteValue* value = row->find(QStringLiteral("columns"));
    const auto* text = value ? std::get_if<QString>(value) : nullptr;
    return parse(text ? *text : QString());
}

void write(DbSession& s, const QString& table, const QString& rowId, const QSet<QString>& columns) {
    // A set has no fixed order; sorting makes equal sets give equal text. An empty set is stored
    // as ",", so the trigger can go on appending to it.
    QStringList names(columns.begin(), columns.end());
    names.sort();
    const QString stored = names.isEmpty()
                               ? QStringLiteral(",")
                               : QLatin1Char(',') + names.join(QLatin1Char(',')) + QLatin1Char(',');
    // The new set replaces the stored one; a caller that wants to add columns has to read and
    // merge first.
    s.execute(QStringLiteral("INSERT INTO sync_changed_columns (target_table, row_id, columns) "
                             "VALUES (?, ?, ?) ON CONFLICT (target_table, row_id) DO UPDATE SET "
                             "columns = excluded.columns"),
              {table, rowId, stored});
}

void forgetRow(DbSession& s, const QString& table, const QString& rowId) {
    s.execute(
        QStringLiteral("DELETE FROM sync_changed_columns WHERE target_table = ? AND row_id = ?"),
        {table, rowId});
}

void forgetSynced(DbSession& s, const QString& table, const QStringList& rowIds) {
    // The table name is spliced into the statement below, so a name outside the schema ends here.
    if (!tableByName(table)) return;
    forEachIdSlice(rowIds, [&](const QStringList& chunk) {
        std::vector<SqliteValue> args = {table};
        for (const QString& id : chunk) args.emplace_back(id);
        // The row's own status is looked up by its key: an IN over the table's synced ids
        // would read every synced row of the table on each call.
        s.execute(QStringLiteral("DELETE FROM sync_changed_columns WHERE target_table = ? AND "
                                 "row_id IN (%1) AND EXISTS (SELECT 1 FROM \"%2\" t WHERE "
                                 "t.id = sync_changed_columns.row_id AND t.sync_status = "
                                 "'synced')")
                      .arg(sqlPlaceholders(chunk.size()), table),
                  args);
    });
}

void forgetWhere(DbSession& s, const QString& table, const QString& rowsWhere,
                 const std::vector<SqliteValue>& args) {
    // The table name is bound first because its placeholder precedes those of rowsWhere.
    std::vector<SqliteValue> all = {table};
    all.insert(all.end(), args.begin(), args.end());
    s.execute(QStringLiteral("DELETE FROM sync_changed_columns WHERE target_table = ? AND row_id "
                             "IN (SELECT id FROM \"%1\" WHERE %2)")
                  .arg(table, rowsWhere),
              all);
}

}  // namespace sync_changed_columns
