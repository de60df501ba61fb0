#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/database/pending_sync_row.h"
#include "core/database/schema/rows/sync_state.h"
#include "core/database/sync_status.h"

class DbSession;

// The cloud sync's bookkeeping as statements inside a job. AppDatabase runs each as a
// job of its own; code already inside a job or transaction (the category and customer
// deletes, the open-order edits) calls these directly.
class SyncBookkeeping {
public:
    // The 13 tables with a sync_status trigger, then sync_tombstones: the only tables
    // whose rows the cloud sync may mark.
    static const QStringList& markableTables();

    // Every pending or failed row of the business, table by table, parents first and
    // tombstones last; money in major units.
    static std::vector<PendingSyncRow> pendingSyncRowsForBusiness(DbSession& s,
                                                                  const QString& businessId);
    // The first `limit` of those rows with the tables taken in `tableOrder` (tables it does
    // not name follow in the order above), each table's rows in the order of the full read;
    // only these are handed out.
    static std::vector<PendingSyncRow> firstPendingSyncRowsForBusiness(
        DbSession& s, const QString& businessId, const QStringList& tableOrder, size_t limit);
    // The number of those rows by status, without reading them or handing them out.
    static PendingSyncCounts pendingSyncCountsForBusiness(DbSession& s, const QString& businessId);
    // Whether any of those rows waits, stopping at the first one found.
    static bool hasPendingSyncRowsForBusiness(DbSession& s, const QString& businessId);
    // Sets the status on the rows with those ids. A row that already holds the status is
    // left alone, and a row edited since it was handed out for a push stays pending when
    // marked synced or failed. ArgumentError for a table outside markableTables(), before
    // any statement.
    static void markRowsSyncStatus(DbSession& s, const QStringList& ids, SyncStatus status,
                                   const QString& table);
    // Every row of the business, whatever its status, back to pending; one transaction.
    static void markBusinessTreePending(DbSession& s, const QString& businessId);

    static int64_t lastPulledCursorForBusiness(DbSession& s, const QString& businessId);
    static int64_t lastKnownAuthEpochForBusiness(DbSession& s, const QString& businessId);
    static void updatePullCursorForBusiness(DbSession& s, const QString& businessId, int64_t cursor,
                                            const std::optional<QString>& error);
    // The same, written only when the cursor or the last error differs from what is stored
    // (or nothing is): a pull that changes neither leaves the file as it is, its time too.
    static void updatePullCursorIfChanged(DbSession& s, const QString& businessId, int64_t cursor,
                                          const std::optional<QString>& error);
    static void markPushAtForBusiness(DbSession& s, const QString& businessId,
                                      const std::optional<QString>& error);
    static void setLastKnownAuthEpochForBusiness(DbSession& s, const QString& businessId,
                                                 int64_t epoch);

    // Queues the deletion of a row for the server; deletedAt (now when none) is stored in
    // milliseconds since the epoch.
    static void queueSyncDeleteTombstone(DbSession& s, const QString& businessId,
                                         const QString& rowId, const QString& table,
                                         const std::optional<QDateTime>& deletedAt = {});
    // Deletes the business's synced tombstones deleted at or before `time`; with none, writes
    // nothing.
    static void purgeSyncedTombstones(DbSession& s, const QString& businessId,
                                      const QDateTime& time);

    // Empties every table of the database; one transaction. Announces nothing.
    static void wipeAllUserData(DbSession& s);

private:
    static std::optional<SyncState> _syncStateRow(DbSession& s, const QString& businessId);
};
