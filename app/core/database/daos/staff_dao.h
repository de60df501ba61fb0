#pragma once

#include <QFuture>
#include <QString>
#include <optional>
#include <vector>

#include "core/database/schema/companions/staff_users_companion.h"
#include "core/database/schema/rows/staff_user.h"
#include "core/state/stream.h"

class AppDatabase;
class DbSession;

// The staff_users table. The member functions run as jobs of the database; the static
// ones are the same statements for code already inside a job or transaction.
class StaffDao {
public:
    explicit StaffDao(AppDatabase& db) : db_(db) {}

    // The change set's id, or a new UUID when it has none; absent columns take their
    // defaults (active, "pending").
    QFuture<QString> insertStaff(StaffUsersCompanion changeSet);
    // Ordered by display name in byte order (capitals first).
    QFuture<std::vector<StaffUser>> listByBusiness(QString businessId);
    Stream<std::vector<StaffUser>> watchByBusiness(QString businessId);
    // By id alone, whatever the business.
    QFuture<std::optional<StaffUser>> getById(QString id);
    // Whole-row replacement: absent columns with a default go back to it. The change set
    // must carry every required column. True when a row changed.
    QFuture<bool> updateStaff(StaffUsersCompanion changeSet);

    static QString insertStaff(DbSession& s, const StaffUsersCompanion& changeSet);
    static std::vector<StaffUser> listByBusiness(DbSession& s, const QString& businessId);
    static std::optional<StaffUser> getById(DbSession& s, const QString& id);
    static bool updateStaff(DbSession& s, const StaffUsersCompanion& changeSet);

private:
    AppDatabase& db_;
};
