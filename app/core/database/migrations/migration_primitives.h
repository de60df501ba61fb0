#pragma once

#include <QString>
#include <QStringList>

class DbSession;
class TableInfo;

// The building blocks of schema upgrades. Table and column names come from the schema's
// own declarations, never from outside input; values never enter the SQL text.

bool tableExists(DbSession& session, const QString& table);
// The column names of "PRAGMA table_info(<table>)", in table order.
QStringList tableColumns(DbSession& session, const QString& table);
bool hasColumn(DbSession& session, const QString& table, const QString& column);

// "CREATE TABLE IF NOT EXISTS ...": an existing table is left as it is.
void createTable(DbSession& session, const TableInfo& table);
// "ALTER TABLE <table> ADD COLUMN <definition>;" with the column's full current
// definition, so existing rows take its SQL default.
void addColumn(DbSession& session, const TableInfo& table, const QString& column);

// Rebuilds the table with its current definition, copying every column and writing each
// listed money column as CAST(round(column * 100.0) AS INTEGER): major to minor units.
// The table's indexes and triggers are noted and made again. One transaction (joins a running
// one).
void rebuildTableConvertingMoney(DbSession& session, const TableInfo& table,
                                 const QStringList& moneyColumns);
