#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "core/database/sqlite/sqlite_value.h"

class DbSession;

// The values this device's pushes replaced, of the columns it changed, kept for a while after
// the server took them. Two tills that change different columns of one row and push at the
// same moment each send the whole row, the other column with the value from before the other
// till's change: whichever arrives last sets that column back on the server, and every till
// then pulls the row so. A till that remembers what it pushed can tell such a copy when it
// pulls it.
//
// A pulled row is a stale copy of a pushed column when, after the server was seen holding
// what this till sent, it sets the column back to the value the push replaced *and* changes
// another of the row's own columns against the row this till last knew the server to hold:
// that other change is the other till's own edit, made on a copy older than this push. The
// till then keeps its value and pushes it again. A row whose only change is that column is a
// person's deliberate change back: it is taken and the column forgotten. A person who sets the
// column back and changes another column of the row in the same push is still taken for a
// stale copy; the till then puts its value back once, and the other till takes it, since
// against what it sent only the column differs.
//
// The memory is kept kKeptMs from the push that set it (a push sent again unchanged keeps
// that time), and forgotten sooner once a pull shows the column with a value that is neither.
//
// It lives in the shop's file, so a till closed, restarted or stopped between an edit and its
// push, or between its push and the pull of another till's copy, still tells that copy: the
// row as the server had it is taken at the first edit of a tracked column after the row was
// last synced, by a trigger, in the edit's own transaction; the sync's own writes never take
// it. The trigger and the mark of the sync's own writes belong to the connection (TEMP), made
// at every open; the rows they write are the file's. A version that adds a tracked column
// adds it to that table's known rows (sync_known_<table>) too.
namespace sync_replaced_values {

inline constexpr qint64 kKeptMs = 5 * 60 * 1000;

// CREATE TABLE IF NOT EXISTS statements of the memory's tables in the file: the pushed
// columns (sync_replaced_values) and, per synchronised table, the rows as the server is known
// to hold them (sync_known_<table>).
QStringList tableStatements();
// The file's tables, when missing (a new file, the upgrade to the version that brought them).
void ensureTables(DbSession& s);
// The connection's part, when missing: the mark of the sync's own writes and the triggers
// that take a row as the server had it.
void ensure(DbSession& s);
// Drops what an earlier run left that nothing can use any more: pushes older than kKeptMs,
// and rows known of rows that neither wait with a column changed here nor have a push
// remembered (the next edit takes such a row anew).
void dropLeftovers(DbSession& s, qint64 nowMs);
// Forgets everything (the full wipe).
void clear(DbSession& s);

// For rows of `table` the server applied, about to be marked synced: every column changed
// here since the row was last synced, with the value it replaced and the row's value now,
// which is the one sent (a row edited since it was read is left out, as the mark leaves it).
// The row sent becomes the one the server is known to hold.
void remember(DbSession& s, const QString& table, const QStringList& rowIds, qint64 nowMs);

struct Entry {
    QString column;
    // The values this till's pushes of the column replaced: the one the other tills had,
    // and those this till sent before and may get back.
    std::vector<SqliteValue> replaced;
    SqliteValue sent;
};
struct PushedRow {
    std::vector<Entry> columns;
    // A pull showed the server holding what the last push sent: a row pulled before that is
    // older than the push, whose own copy follows it in the server's order.
    bool echoed = false;
};
// Equal as SQLite compares stored values: an integer and a real of the same number are.
bool sameStoredValue(const SqliteValue& a, const SqliteValue& b);
// "<table>\0<row id>".
QString rowKey(const QString& table, const QString& rowId);
// The rows with a push younger than kKeptMs by rowKey; older ones are dropped. Empty
// without a write when there are none.
QHash<QString, PushedRow> live(DbSession& s, qint64 nowMs);
// The row's remembered pushes, none when it has none.
std::optional<PushedRow> pushedRow(DbSession& s, const QString& table, const QString& rowId);
void markEchoed(DbSession& s, const QString& table, const QString& rowId);
void forget(DbSession& s, const QString& table, const QString& rowId, const QString& column);
// Forgets the row's pushes and what the server was known to hold of it.
void forgetRow(DbSession& s, const QString& table, const QString& rowId);

// The row this till last knew the server to hold, by column (tracked columns only); none
// when no push of it is remembered.
std::optional<QHash<QString, SqliteValue>> known(DbSession& s, const QString& table,
                                                 const QString& rowId);
// The server holds these values of the row now (tracked columns; others are left out).
void setKnown(DbSession& s, const QString& table, const QString& rowId,
              const QHash<QString, SqliteValue>& values);

// The row, written as the server has it but for `columns`, waits for upload again with
// those columns as changed here.
void keepAsChangedHere(DbSession& s, const QString& table, const QString& rowId,
                       const std::vector<Entry>& columns);

// While one lives on the connection, writes of rows are the server's copy (a pull's), not
// edits: what a row held before is not taken.
class ServerCopyWrites {
public:
    explicit ServerCopyWrites(DbSession& s);
    ~ServerCopyWrites();
    ServerCopyWrites(const ServerCopyWrites&) = delete;
    ServerCopyWrites& operator=(const ServerCopyWrites&) = delete;

private:
    DbSession& s_;
    bool opened_ = false;
};

}  // namespace sync_replaced_values
