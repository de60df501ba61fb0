#pragma once

#include <QString>
#include <QStringList>

class DbSession;

// Keeps a local edit from being lost between the read of the pending rows and the mark
// the cloud sync makes once the server accepted them. Each row handed out for a push is
// remembered on this connection; an update of it afterwards (anything but the sync's own
// status mark) flags it as edited, and a later mark synced or failed leaves a flagged row
// pending, so its newer content goes out with the next push. The bookkeeping is a TEMP
// table with TEMP triggers: connection-local, never part of the database file.
namespace sync_push_guard {

// Creates the TEMP table and triggers on this connection when they are missing.
void ensure(DbSession& s);
// The statement that remembers every row `t` of `rowsFrom` (a "FROM <table> t ... WHERE ..."
// text) as handed out with its current content, clearing an earlier edit flag; it binds the
// table name first, then the values of `rowsFrom`.
QString recordHandedOutSql(const QString& rowsFrom);
// The SQL condition (on the named table's row) that excludes rows edited since they were
// handed out; binds one value, the table name.
QString notEditedSinceReadCondition(const QString& table);
// Forgets the rows once their mark was applied.
void forget(DbSession& s, const QString& table, const QStringList& rowIds);
// Forgets everything (the full wipe).
void clear(DbSession& s);

}  // namespace sync_push_guard
