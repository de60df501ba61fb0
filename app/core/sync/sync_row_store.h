#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/sync/sync_json.h"

class DbSession;
class SqliteStatement;
struct SyncUpsertBuild;
struct SyncUpsertStatement;

// Row-level statements the pull, the snapshot import and the start-up refresh share, as
// synchronous calls inside a database job. Table names reaching SQL text always come from
// the synchronised tables' list (sync_payload.h), never from a payload.
namespace sync_row_store {

bool rowExists(DbSession& s, const QString& table, const QString& rowId);
// True when the local row exists with sync_status "pending" or "failed".
bool isRowPending(DbSession& s, const QString& table, const QString& rowId);

// What this device holds of a row, read in one statement: whether it exists, its sync
// status and the business it belongs to (sale lines and payments through their sale).
struct LocalRow {
    bool exists = false;
    std::optional<QString> status;
    std::optional<QString> business;
    // "pending" or "failed": the row waits for upload.
    bool isPending() const;
};
LocalRow readLocalRow(DbSession& s, const QString& table, const QString& rowId);
// Which of these ids rows of the synchronised `table` hold, in one read per slice of ids.
QSet<QString> existingIds(DbSession& s, const QString& table, const QStringList& ids);
// The statement behind readLocalRow without its condition, for a read of a whole table:
// columns id, status and business of every row as `l`. The table must be a synchronised one.
QString localRowsSelect(const QString& table);
// One row of a localRowsSelect statement.
LocalRow localRowOf(const SqliteStatement& row);
// Sale lines and payments, which belong to their business through their sale.
bool isSaleLine(const QString& table);

// Local rows read for a whole page of changes at once, one statement per table and slice of
// ids, where each would otherwise be read by a statement of its own. Holds what was found:
// a row asked for and not found is not held, and nor is one forgotten since.
class HeldRows {
public:
    // Reads which of these ids of the synchronised `table` the device holds, and how.
    void read(DbSession& s, const QString& table, const QStringList& ids);
    // The row as read, when it was found and not forgotten since.
    const LocalRow* find(const QString& table, const QString& rowId) const;
    // A row that may have changed since it was read is read again by whoever needs it.
    void forget(const QString& table, const QString& rowId);

private:
    QHash<QString, QHash<QString, LocalRow>> rows_;
};
// The business a local row belongs to (sale lines and payments through their sale); none
// when the row does not exist or names no business.
std::optional<QString> localRowBusiness(DbSession& s, const QString& table, const QString& rowId);

// Whether a received row may be written for the business. A row that names another
// business, or whose local copy belongs to another business, is refused; a row that names
// no business may only update an existing row of this business; sale lines and payments
// are judged by their sale, which must be a local sale of this business.
bool isPayloadForBusiness(DbSession& s, const QString& businessId, const QString& table,
                          const QString& rowId, const SyncJson& payload);
// The same with the local row read already; a sale line's sale is looked for among `held`
// first, when given.
bool isPayloadForBusiness(DbSession& s, const QString& businessId, const QString& table,
                          const QString& rowId, const SyncJson& payload, const LocalRow& local,
                          const HeldRows* held = nullptr);

enum class UpsertResult { written, skippedUnknownTable, skippedNoColumns, skippedIdMissing };
// The whitelisted insert-or-update of one row. PlainException naming the column for a
// value no column can hold (an object or an array).
UpsertResult upsertFromPayload(DbSession& s, const QString& table, const SyncJson& payload);

// Sets "synced" on a row the sync just wrote, which its update trigger made pending.
void markWrittenRowSynced(DbSession& s, const QString& table, const QString& rowId);

// A row as the server has it: the whitelisted upsert, then marked synced when it was written,
// so that nothing of it is pushed back.
UpsertResult writeServerRow(DbSession& s, const QString& table, const QString& rowId,
                            const SyncJson& payload);
// The same for a row whose local state was read already, the payload naming `rowId` as its
// id: a new row is inserted synced, and only an update that changed the row needs the mark.
// A row deleted here may have left its entry of changed columns behind, which a new row of
// that id must not inherit; `entriesOfDeletedRowsPossible` false says there can be none.
UpsertResult writeServerRow(DbSession& s, const QString& table, const QString& rowId,
                            const SyncJson& payload, const LocalRow& local,
                            bool entriesOfDeletedRowsPossible = true);

// The same with the upsert built already from the payload.
UpsertResult writeServerRow(DbSession& s, const QString& table, const QString& rowId,
                            const SyncUpsertBuild& build, const SyncJson& payload,
                            const LocalRow& local, bool entriesOfDeletedRowsPossible = true);

// Whether the existing row holds already every value the statement would store: then
// writing it changes nothing. False whenever a value differs in kind or bytes.
bool holdsAlready(DbSession& s, const SyncUpsertStatement& statement);

// A remote delete within the business; true when a statement ran. Logs through `log`.
bool applyDeleteFromPayload(DbSession& s, const QString& businessId, const QString& table,
                            const QString& rowId, const SyncJson& payload, const QDateTime& now,
                            QStringList& log);

// Local tombstones of the business naming these rows of `table` become synced.
void markDeleteTombstonesSynced(DbSession& s, const QString& businessId, const QString& table,
                                const QStringList& ids);

}  // namespace sync_row_store
