/*
 * Puts each bookkeeping statement of the sync on the database's queue as one job and returns its
 * future. The work itself is done by SyncBookkeeping on the session the job receives; code already
 * inside a job calls that directly, since waiting there for a second job would never end.
 * Arguments are captured by value because the caller has usually moved on when the job runs, and
 * what a job throws comes out of its future.
 */
#include "core/database/app_database.h"
#include "core/database/sync_bookkeeping.h"

QFuture<std::vector<PendingSyncRow>> AppDatabase::pendingSyncRowsForBusiness(QString businessId) {
    return run([businessId](DbSession& s) {
        return SyncBookkeeping::pendingSyncRowsForBusiness(s, businessId);
    });
}

QFuture<std::vector<PendingSyncRow>> AppDatabase::firstPendingSyncRowsForBusiness(
    QString businessId, QStringList tableOrder, size_t limit) {
    // The limit goes down into the bookkeeping call instead of cutting a finished list here, so
    // the choice of rows is made inside the job.
    return run([businessId, tableOrder, limit](DbSession& s) {
        return SyncBookkeeping::firstPendingSyncRowsForBusiness(s, businessId, tableOrder, limit);
    });
}

QFuture<PendingSyncCounts> AppDatabase::pendingSyncCountsForBusiness(QString businessId) {
    return run([businessId](DbSession& s) {
        return SyncBookkeeping::pendingSyncCountsForBusiness(s, businessId);
    });
}

QFuture<void> AppDatabase::markRowsSyncStatus(QStringList ids, SyncStatus status, QString table) {
    // An unknown table name is not checked here: the ArgumentError is raised in the job and seen
    // only when the future is read.
    return run([ids, status, table](DbSession& s) {
        SyncBookkeeping::markRowsSyncStatus(s, ids, status, table);
    });
}

QFuture<void> AppDatabase::markBusinessTreePending(QString businessId) {
    // A single job, so no other job can read or write between its statements.
    return run(
        [businessId](DbSession& s) { SyncBookkeeping::markBusinessTreePending(s, businessId); });
}

QFuture<int64_t> AppDatabase::lastPulledCursorForBusiness(QString businessId) {
    return run([businessId](DbSession& s) {
        return SyncBookkeeping::lastPulledCursorForBusiness(s, businessId);
    });
}

QFuture<int64_t> AppDatabase::lastKnownAuthEpochForBusiness(QString businessId) {
    return run([businessId](DbSession& s) {
        return SyncBookkeeping::lastKnownAuthEpochForBusiness(s, businessId);
    });
}

QFuture<void> AppDatabase::updatePullCursorForBusiness(QString businessId, int64_t cursor,
                                                       std::optional<QString> error) {
    return run([businessId, cursor, error](DbSession& s) {
        SyncBookkeeping::updatePullCursorForBusiness(s, businessId, cursor, error);
    });
}

QFuture<void> AppDatabase::markPushAtForBusiness(QString businessId, std::optional<QString> error) {
    return run([businessId, error](DbSession& s) {
        SyncBookkeeping::markPushAtForBusiness(s, businessId, error);
    });
}

QFuture<void> AppDatabase::setLastKnownAuthEpochForBusiness(QString businessId, int64_t epoch) {
    return run([businessId, epoch](DbSession& s) {
        SyncBookkeeping::setLastKnownAuthEpochForBusiness(s, businessId, epoch);
    });
}

QFuture<void> AppDatabase::queueSyncDeleteTombstone(QString businessId, QString rowId,
                                                    QString table,
                                                    std::optional<QDateTime> deletedAt) {
    // A missing deletedAt is passed on as it is, so the default time is chosen when the job runs,
    // not when it was queued.
    return run([businessId, rowId, table, deletedAt](DbSession& s) {
        SyncBookkeeping::queueSyncDeleteTombstone(s, businessId, rowId, table, deletedAt);
    });
}

QFuture<void> AppDatabase::purgeSyncedTombstones(QString businessId, QDateTime time) {
    return run([businessId, time](DbSession& s) {
        SyncBookkeeping::purgeSyncedTombstones(s, businessId, time);
    });
}

QFuture<void> AppDatabase::wipeAllUserData() {
    return run([](DbSession& s) { SyncBookkeeping::wipeAllUserData(s); });
}
