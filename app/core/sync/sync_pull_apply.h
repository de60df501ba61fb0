#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "core/sync/sync_json.h"

class DbSession;

// One change record of a pull page, as read from the reply.
struct PulledChange {
    QString table;
    QString rowId;
    bool isDelete = false;
    SyncJson payload = SyncJson::object();
};

// What applying one change did.
struct PulledChangeOutcome {
    enum class Kind {
        applied,
        // The local row waits for upload and wins: its push replaces the server's copy.
        deferredLocal,
        // Not applied and never will be: another business's row, an unknown table, a
        // malformed value, a refused delete. The cursor may move past it.
        skipped,
        // Kept aside until the row it belongs to arrives (sync_parked_changes.h).
        parked,
        // The local row waits for upload with some columns changed here: the change's other
        // columns were written, the row still waits and its push sends the merged row.
        merged,
    };
    Kind kind = Kind::skipped;
    QStringList touchedTables;
    std::optional<QString> openOrderCandidate;
    QStringList log;
};

// The change for the business, applied in one transaction inside the caller's job: the
// write, its synced mark and, for a stock adjustment new to this device, the stock move of
// its product. Rethrows database failures other than a refused constraint.
PulledChangeOutcome applyPulledChange(DbSession& s, const QString& businessId,
                                      const PulledChange& change, const QDateTime& now);

// Kept changes whose parent has arrived, applied as if pulled now, in arrival order, each
// behind its own savepoint. With the change each outcome belongs to.
std::vector<std::pair<PulledChange, PulledChangeOutcome>> applyArrivedParkedChanges(
    DbSession& s, const QString& businessId, const QDateTime& now);
