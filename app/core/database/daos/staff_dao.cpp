/*
 * Reads and writes staff_users rows. The SQL sits in the overloads that take a DbSession; those
 * returning a future or stream copy their arguments into a lambda that calls its namesake on the
 * session the database passes in, so both routes run the same statement.
 */
#include "core/database/daos/staff_dao.h"

#include "core/database/app_database.h"
#include "core/database/daos/dao_support.h"

QString StaffDao::insertStaff(DbSession& s, const StaffUsersCompanion& changeSet) {
    return insertWithId(s, changeSet);
}

std::vector<StaffUser> StaffDao::listByBusiness(DbSession& s, const QString& businessId) {
    // Equal display names fall back to rowid, which keeps their order the same from one run to the
    // next.
    return s.selectRows<StaffUser>(QStringLiteral("SELECT * FROM staff_users WHERE business_id = ? "
                                                  "ORDER BY display_name ASC, rowid ASC"),
                                   {businessId});
}

std::optional<StaffUser> StaffDao::getById(DbSession& s, const QString& id) {
    return s.selectFirstRow<StaffUser>(QStringLiteral("SELECT * FROM staff_users WHERE id = ?"),
                                       {id});
}

bool StaffDao::updateStaff(DbSession& s, const StaffUsersCompanion& changeSet) {
    return s.replace(changeSet);
}

QFuture<QString> StaffDao::insertStaff(StaffUsersCompanion changeSet) {
    // The change set is captured by value because the job may run after this call has returned.
    return db_.run([changeSet](DbSession& s) { return insertStaff(s, changeSet); });
}

QFuture<std::vector<StaffUser>> StaffDao::listByBusiness(QString businessId) {
    return db_.run([businessId](DbSession& s) { return listByBusiness(s, businessId); });
}

Stream<std::vector<StaffUser>> StaffDao::watchByBusiness(QString businessId) {
    return db_.watch({QStringLiteral("staff_users")},
                     [businessId](DbSession& s) { return listByBusiness(s, businessId); });
}

QFuture<std::optional<StaffUser>> StaffDao::getById(QString id) {
    return db_.run([id](DbSession& s) { return getById(s, id); });
}

QFuture<bool> StaffDao::updateStaff(StaffUsersCompanion changeSet) {
    return db_.run([changeSet](DbSession& s) { return updateStaff(s, changeSet); });
}
