#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/database/sqlite/sqlite_value.h"

class DbSession;

// Which synchronised columns of a waiting row were changed on this device since the row
// was last synced. A row that was synced and is then edited here gets an entry naming the
// columns the edit changed (none for an edit of local columns only, such as a stock move);
// the entry goes when the row is synced again. A waiting row without an entry was never
// synced, or the whole row is to be sent again (a new row, a business tree marked pending):
// all of it is this device's. The entries live in the table sync_changed_columns, written by
// one trigger per synchronised table, so every writer of a row is covered.
namespace sync_changed_columns {

// CREATE TABLE IF NOT EXISTS sync_changed_columns: one row per (table, row id) with the
// changed column names as ",name,price,".
QString tableStatement();
// The columns of the table an edit can make this device's: every synchronised column but
// the id, the sync status and the columns that never travel or follow the stock (a
// product's stock_qty and updated_at, a business's recovery_code_acknowledged_at).
QStringList trackedColumns(const QString& table);
// CREATE TRIGGER IF NOT EXISTS trg_<table>_sync_changed_columns.
QString triggerStatement(const QString& table);
// The table and the 13 triggers, when missing.
void ensure(DbSession& s);

// Whether any row has an entry.
bool anyEntry(DbSession& s);
// The columns changed here of a row with an entry; none for a row without one.
std::optional<QSet<QString>> read(DbSession& s, const QString& table, const QString& rowId);
// Sets the entry's columns, making the entry when there is none.
void write(DbSession& s, const QString& table, const QString& rowId, const QSet<QString>& columns);
// Drops the row's entry, whatever its status.
void forgetRow(DbSession& s, const QString& table, const QString& rowId);
// Drops the entries of those rows that are synced now.
void forgetSynced(DbSession& s, const QString& table, const QStringList& rowIds);
// Drops the entries of the rows of `table` that `rowsWhere` selects ("id IN (SELECT ...)").
void forgetWhere(DbSession& s, const QString& table, const QString& rowsWhere,
                 const std::vector<SqliteValue>& args);

// ",a,b," to {a, b}.
QSet<QString> parse(const QString& stored);

}  // namespace sync_changed_columns
