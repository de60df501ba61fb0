#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "core/sync/sync_pull_apply.h"

class DbSession;

// Pulled changes kept aside in the database until the row they belong to arrives: a sale
// line or payment line pulled before its sale, or a stock adjustment pulled before its
// product, cannot be judged (or move its stock) yet, and moving the cursor past it must not
// lose it. Kept per business, in arrival order, the latest copy of each row; applied once
// their parent is there, by a later page or a snapshot. A parent that never comes must not
// make them grow without end: they are kept for kKeptDays days at most, and only the
// kMostKept most recent of a business.
namespace sync_parked_changes {

inline constexpr int64_t kKeptDays = 30;
inline constexpr int64_t kMostKept = 5000;

struct Parent {
    QString table;
    QString rowId;
};

// The parent a change names, whether or not the device has it: a sale line's or payment
// line's sale, a stock adjustment's product. None for a delete, for a change of any other
// table, or when it names none.
std::optional<Parent> namedParent(const PulledChange& change);
// The parent a change waits for: for a sale line or payment line, a sale this device does
// not have; for a stock adjustment, a product it does not have; in both cases for a row it
// does not have either. None when the change can be judged now (also when its payload
// names another business, which the business test then refuses). `knownAbsent` says the
// caller knows already that the device does not have the row.
std::optional<Parent> missingParent(DbSession& s, const QString& businessId,
                                    const PulledChange& change, bool knownAbsent = false);
// Keeps the change aside, replacing an older copy of the same row; true when no copy of
// the row was kept before.
bool park(DbSession& s, const QString& businessId, const PulledChange& change, const Parent& parent,
          const QDateTime& now);
// Forgets the kept copy of a row once a newer change of it was applied; how many went.
int drop(DbSession& s, const QString& businessId, const QString& table, const QString& rowId);
// The kept changes whose parent has arrived, oldest first, no longer kept. Reads every kept
// change of the business: for an import that may bring many parents at once.
std::vector<PulledChange> takeArrived(DbSession& s, const QString& businessId);
// The same for these parents only, found through the index of parent ids.
std::vector<PulledChange> takeArrivedFor(DbSession& s, const QString& businessId,
                                         const std::vector<Parent>& parents);
int64_t count(DbSession& s, const QString& businessId);
// Drops the business's kept changes older than kKeptDays days and those beyond the
// kMostKept most recent; how many went. Writes nothing when none is due.
int64_t dropExpired(DbSession& s, const QString& businessId, const QDateTime& now);

}  // namespace sync_parked_changes
