/*
 * Reads the live schema through SQLite's own catalogue and changes it with statements built from
 * the declared tables. The small steps each run one statement on the session; the money rebuild
 * joins several in one transaction, so a failure midway leaves the old table in place.
 */
#include "core/database/migrations/migration_primitives.h"

#include "core/database/db_session.h"
#include "core/database/schema/table_info.h"
#include "core/errors/app_exception.h"

namespace {
QString quoted(const QString& name) { return u'"' + name + u'"'; }
}  // namespace

bool tableExists(DbSession& session, const QString& table) {
    return session.selectInt(
               QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND "
                              "name = ?"),
               {table}) > 0;
}

// A table that does not exist gives no rows and so an empty list, not an error.
QStringList tableColumns(DbSession& session, const QString& table) {
    QStringList names;
    for (const ResultRow& row :
         session.select(QStringLiteral("PRAGMA table_info(") + table + u')')) {
        if (const auto* name = row.find(QStringLiteral("name"))) {
            if (const auto* text = std::get_if<QString>(name)) names << *text;
        }
    }
    return names;
}

// Compares with case, unlike SQLite's own name matching, so pass the name as the table spells it.
bool hasColumn(DbSession& session, const QString& table, const QString& column) {
    return tableColumns(session, table).contains(column);
}

void createTable(DbSession& session, const TableInfo& table) {
    session.execute(table.createTableStatement());
}

void addColumn(DbSession& session, const TableInfo& table, const QString& column) {
    const ColumnInfo* info = table.column(column);
    if (!info) {
        throw StateError(
            QStringLiteral("Table %1 declares no column %2").arg(table.sqlName(), column));
    }
    session.execute(QStringLiteral("ALTER TABLE ") + table.sqlName() +
                    QStringLiteral(" ADD COLUMN ") + info->definitionSql() + u';');
}

void rebuildTableConvertingMoney(DbSession& session, const TableInfo& table,
                                 const QStringList& moneyColumns) {
    const QString name = table.sqlName();
    const QString copy = QStringLiteral("tmp_for_copy_") + name;
    session.transaction([&] {
        // Dropping the table drops its indexes and triggers: each is made again on the copy.
        QStringList triggers;
        // Must be read before the drop. Indexes that SQLite makes itself for UNIQUE or PRIMARY KEY
        // have no SQL text; they are left out here and return with the table's definition. Despite
        // its name, the list holds indexes too.
        for (const ResultRow& row : session.select(
                 QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('index', "
                                "'trigger') AND tbl_name = ? AND sql IS NOT NULL ORDER BY rowid"),
                 {name})) {
            triggers << std::get<QString>(*row.find(QStringLiteral("sql")));
        }

        QString create = table.createTableStatement();
        // Relies on the statement spelling its opening exactly this way. Without "IF NOT EXISTS",
        // a copy table that is already there raises an error instead of being filled further.
        create.replace(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quoted(name),
                       QStringLiteral("CREATE TABLE ") + quoted(copy));
        session.execute(create);

        QStringList targets, sources;
        // Every declared column must already exist in the old table, as each is selected from it
        // by name.
        for (const ColumnInfo& column : table.columns()) {
            targets << quoted(column.sqlName);
            // Rounding comes before the cast because the cast cuts off decimals: 19.99 * 100.0 is
            // slightly below 1999 in floating point and would become 1998. NULL stays NULL.
            sources << (moneyColumns.contains(column.sqlName)
                            ? QStringLiteral("CAST(round(%1 * 100.0) AS INTEGER)")
                                  .arg(quoted(column.sqlName))
                            : quoted(column.sqlName));
        }
        session.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                            .arg(quoted(copy), targets.join(QStringLiteral(", ")),
                                 sources.join(QStringLiteral(", ")), quoted(name)));
        // The old table has to go before the copy can take its name.
        session.execute(QStringLiteral("DROP TABLE ") + quoted(name));
        session.execute(QStringLiteral("ALTER TABLE ") + quoted(copy) +
                        QStringLiteral(" RENAME TO ") + quoted(name));
        // Run last, because the saved statements name the final table, and so that no trigger
        // fires during the copying.
        for (const QString& trigger : triggers) session.execute(trigger);
    });
}
