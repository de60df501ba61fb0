#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/database/sqlite/sqlite_value.h"

class DbSession;

// The rows sent in a push whose answer was lost (the connection dropped, the answer never
// came). Such a push may still have landed, and its copies come back in a later pull, older
// than what other tills pushed since; the till's rows are marked failed and wait as before.
// Once the till pulls its own copy, the push has landed: a row not edited since counts as
// pushed at that point, as if the answer had come, and a later copy from another till is
// taken as any later copy is.
//
// Kept in the shop's file, written in the transaction of the push's marks: a till restarted
// between its push and the pull of its copy still knows it. A row is remembered kKeptMs from
// its push (sync_replaced_values.h), until a push of it is answered or its copy is pulled.
namespace sync_unanswered_pushes {

// CREATE TABLE IF NOT EXISTS sync_unanswered_pushes: one row per (table, row id, column) with
// the value sent.
QString tableStatement();
void ensureTable(DbSession& s);

// The rows of `table` sent in the push and not edited since are remembered as sent, every
// tracked column of them.
void remember(DbSession& s, const QString& table, const QStringList& rowIds, qint64 nowMs);
// Forgets the rows: a later push of them was answered, or their copy was pulled.
void forget(DbSession& s, const QString& table, const QStringList& rowIds);
// Drops rows remembered longer than kKeptMs.
void dropExpired(DbSession& s, qint64 nowMs);
// Forgets everything (the full wipe).
void clear(DbSession& s);
// Whether any row is remembered.
bool anyRemembered(DbSession& s);

// A pulled row that is this till's own copy of an unanswered push of it: every remembered
// column it carries holds what was sent.
struct OwnCopy {
    // When the push that landed was sent.
    qint64 pushedAtMs = 0;
    // The row here still holds what was sent, in every column changed here (every column
    // for a row that waits whole): it was not edited since.
    bool unchangedSince = false;
};
// The pulled row (its stored values by column) as this till's own copy, or none. A copy
// that differs, or a memory older than kKeptMs, is no own copy.
std::optional<OwnCopy> ownCopy(DbSession& s, const QString& table, const QString& rowId,
                               const QHash<QString, SqliteValue>& pulled, qint64 nowMs);

}  // namespace sync_unanswered_pushes
