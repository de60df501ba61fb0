#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

#include "core/sync/sync_requests.h"

class DbSession;

// What the auth epoch of a pull answer asks for, read and (when it only needs recording)
// written in one job.
struct AuthEpochCheck {
    // The server's epoch that was checked.
    int64_t server = 0;
    int64_t local = 0;
    // A business whose rows wait for upload holds the wipe back; none when nothing waits.
    std::optional<QString> waitingBusiness;
    int64_t waitingRows = 0;
    bool wipe = false;
};

AuthEpochCheck checkAuthEpochIn(DbSession& s, const QString& businessId, int64_t serverEpoch,
                                bool memberSignedIn);

// What closes a business's turn of a pass once its pull is done, in the database: the check
// of the pull answer's auth epoch (when the pull asked for one), then the health report's
// figures and the purge of synced tombstones deleted before `purgeBefore`.
struct SyncTurnClose {
    QString businessId;
    std::optional<int64_t> serverEpoch;
    bool memberSignedIn = false;
    QDateTime purgeBefore;
};

struct SyncTurnClosed {
    std::optional<AuthEpochCheck> epoch;
    std::optional<SyncHealth> health;
    // Why the figures could not be read; the report then waits for a later pass.
    QString unread;
};

// In one transaction. The purge removes synced tombstones only, which the report does not
// count, so it shares the report's job. A failed read only defers the report; a failed purge
// throws. A wipe the epoch asks for ends the turn before the report.
SyncTurnClosed closeSyncTurn(DbSession& s, const SyncTurnClose& close);
