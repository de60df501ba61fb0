#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "core/sync/sync_pull_apply.h"

class DbSession;

// Pulled changes kept aside in the database until the row they belong to arrives: a sale
// line or payment line pulled before its sale cannot be judged by its sale yet, and moving
// the cursor past it must not lose it. Kept per business, in arrival order, the latest copy
// of each row; applied once their parent is there, by a later page or a snapshot.
namespace sync_parked_changes {

struct Parent {
    QString table;
    QString rowId;
};

// The parent a change waits for: a sale line or payment line of a sale this device does
// not have, for a row it does not have either. None when the change can be judged now
// (also when its payload names another business, which the business test then refuses).
std::optional<Parent> missingParent(DbSession& s, const QString& businessId,
                                    const PulledChange& change);
// Keeps the change aside, replacing an older copy of the same row.
void park(DbSession& s, const QString& businessId, const PulledChange& change, const Parent& parent,
          const QDateTime& now);
// Forgets the kept copy of a row once a newer change of it was applied.
void drop(DbSession& s, const QString& businessId, const QString& table, const QString& rowId);
// The kept changes whose parent has arrived, oldest first, no longer kept.
std::vector<PulledChange> takeArrived(DbSession& s, const QString& businessId);
int64_t count(DbSession& s, const QString& businessId);

}  // namespace sync_parked_changes
