/*
 * Settles the end of a business's sync turn in the database. The auth epoch is checked first,
 * because a wipe verdict makes the health reading and the tombstone purge pointless; all of it
 * shares one transaction.
 */
#include "core/sync/sync_turn_close.h"

#include "core/database/daos/business_dao.h"
#include "core/database/db_session.h"
#include "core/database/sync_bookkeeping.h"
#include "core/errors/app_exception.h"

AuthEpochCheck checkAuthEpochIn(DbSession& s, const QString& businessId, int64_t serverEpoch,
                                bool memberSignedIn) {
    AuthEpochCheck check;
    check.server = serverEpoch;
    check.local = SyncBookkeeping::lastKnownAuthEpochForBusiness(s, businessId);
    // Only a higher epoch counts: with 3 recorded, a server value of 3 or 2 changes nothing.
    if (serverEpoch <= check.local) return check;
    // The wipe takes every business on the device, so rows of any of them that have not
    // reached the server hold it back.
    for (const BusinessesData& business : BusinessDao::all(s)) {
        const PendingSyncCounts counts =
            SyncBookkeeping::pendingSyncCountsForBusiness(s, business.id());
        const int64_t rows = counts.pending + counts.failed;
        if (rows == 0) continue;
        check.waitingBusiness = business.id();
        check.waitingRows = rows;
        // The epoch stays unrecorded, so a later check finds it raised again.
        return check;
    }
    if (memberSignedIn) {
        check.wipe = true;
    } else {
        // Recorded only when no wipe is due, so the same epoch is not acted on twice.
        SyncBookkeeping::setLastKnownAuthEpochForBusiness(s, businessId, serverEpoch);
    }
    return check;
}

SyncTurnClosed closeSyncTurn(DbSession& s, const SyncTurnClose& close) {
    return s.transaction([&] {
        SyncTurnClosed closed;
        if (close.serverEpoch) {
            closed.epoch =
                checkAuthEpochIn(s, close.businessId, *close.serverEpoch, close.memberSignedIn);
            if (closed.epoch->wipe) return closed;
        }
        try {
            closed.health = SyncRequests::readSyncHealth(s, close.businessId);
        } catch (const std::exception& e) {
            // A failed health reading is kept as text, so the purge below still runs.
            closed.unread = errorDisplayText(e);
        }
        SyncBookkeeping::purgeSyncedTombstones(s, close.businessId, close.purgeBefore);
        return closed;
    });
}
