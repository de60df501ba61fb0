#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/database/sqlite/sqlite_value.h"

class DbSession;

// What this device pushed of the columns it changed, kept for a while after the server took
// them. Two tills that change different columns of one row and push at the same moment each
// send the whole row, the other column with the value from before the other till's change:
// whichever arrives last sets that column back on the server, and every till then pulls the
// row so. A till that remembers the value it replaced and the value it sent can tell such a
// copy when it pulls it: it sets the column back to exactly the value replaced, after the
// server held the one sent. The till then keeps its value and pushes it again.
//
// The memory is kept kKeptMs from the push that set it (a push sent again unchanged keeps
// that time), and forgotten sooner once a pull shows the column with a value that is neither
// (a newer change made elsewhere). Within that time a person who sets the old value back on
// another till is taken for a stale copy too: this till puts its value back.
//
// Connection-local, like the push guard: TEMP tables and triggers, never in the file. The
// values a column had since its row was last synced are taken by a trigger at each edit of
// the column; a till restarted between an edit and its push has none for that edit.
namespace sync_pushed_values {

inline constexpr qint64 kKeptMs = 5 * 60 * 1000;

// Creates the TEMP tables and triggers on this connection when they are missing.
void ensure(DbSession& s);
// Forgets everything (the full wipe).
void clear(DbSession& s);

// For rows of `table` the server applied, about to be marked synced: every column changed
// here since the row was last synced, with the value it replaced and the row's value now,
// which is the one sent (a row edited since it was read is left out, as the mark leaves it).
void remember(DbSession& s, const QString& table, const QStringList& rowIds, qint64 nowMs);

struct Entry {
    QString column;
    // Every value the column held here since the row was last synced: the one the other
    // tills had, and those this till sent before and may get back.
    std::vector<SqliteValue> replaced;
    SqliteValue sent;
    // A pull showed the server holding the value sent.
    bool echoed = false;
};
// Equal as SQLite compares stored values: an integer and a real of the same number are.
bool sameStoredValue(const SqliteValue& a, const SqliteValue& b);
// "<table>\0<row id>".
QString rowKey(const QString& table, const QString& rowId);
// The entries younger than kKeptMs by rowKey; older ones are dropped. Empty without a write
// when there are none.
QHash<QString, std::vector<Entry>> live(DbSession& s, qint64 nowMs);
void markEchoed(DbSession& s, const QString& table, const QString& rowId, const QString& column);
void forget(DbSession& s, const QString& table, const QString& rowId, const QString& column);
void forgetRow(DbSession& s, const QString& table, const QString& rowId);

// The row, written as the server has it but for `columns`, waits for upload again with
// those columns as changed here, each with the values it replaced.
void keepAsChangedHere(DbSession& s, const QString& table, const QString& rowId,
                       const std::vector<Entry>& columns);

}  // namespace sync_pushed_values
