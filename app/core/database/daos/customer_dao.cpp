/*
 * Keeps the customers of a business, among them the walk-in customer, a row marked by is_walk_in
 * that seedWalkInForBusiness adds when there is none. Statements are in static methods that work
 * on a given session, and the member methods run them as database jobs or as a watch.
 */
#include "core/database/daos/customer_dao.h"

#include <QDateTime>

#include "core/database/app_database.h"
#include "core/database/daos/dao_support.h"
#include "core/database/schema/app_schema.h"

std::vector<Customer> CustomerDao::listByBusiness(DbSession& s, const QString& businessId) {
    // The flag is 1 or 0, so descending order puts the walk-in customer on top: Zoe, Amy and the
    // walk-in come out as walk-in, Amy, Zoe. Equal names fall back to storage order, which keeps
    // the list stable.
    return s.selectRows<Customer>(QStringLiteral("SELECT * FROM customers WHERE business_id = ? "
                                                 "ORDER BY is_walk_in DESC, name ASC, rowid ASC"),
                                  {businessId});
}

std::optional<Customer> CustomerDao::getWalkInForBusiness(DbSession& s, const QString& businessId) {
    // Should a business have several walk-in rows, the one with the lowest rowid is picked each
    // time.
    return s.selectFirstRow<Customer>(
        QStringLiteral("SELECT * FROM customers WHERE business_id = ? AND is_walk_in = 1 "
                       "ORDER BY rowid LIMIT 1"),
        {businessId});
}

void CustomerDao::seedWalkInForBusiness(DbSession& s, const QString& businessId) {
    // Makes repeated seeding harmless: an existing walk-in row is neither doubled nor changed,
    // even if it was renamed, since the lookup goes by the flag and not by the name.
    if (getWalkInForBusiness(s, businessId)) return;
    CustomersCompanion::InsertFields walkIn;
    walkIn.phone = std::optional<QString>();
    walkIn.email = std::optional<QString>();
    walkIn.note = std::optional<QString>();
    walkIn.isWalkIn = true;
    // The time comes from the session's clock, not straight from the system, so it follows
    // whatever clock the database was given.
    s.insert(CustomersCompanion::insert({.businessId = businessId,
                                         .name = QStringLiteral("Walk-In Customer"),
                                         .createdAt = s.clock().now()},
                                        std::move(walkIn)));
}

QString CustomerDao::insertCustomer(DbSession& s, const CustomersCompanion& changeSet) {
    return insertWithId(s, changeSet);
}

bool CustomerDao::updateCustomer(DbSession& s, const CustomersCompanion& changeSet) {
    return s.replace(changeSet);
}

std::optional<Customer> CustomerDao::getById(DbSession& s, const QString& id) {
    return s.selectFirstRow<Customer>(QStringLiteral("SELECT * FROM customers WHERE id = ?"), {id});
}

int CustomerDao::deleteCustomer(DbSession& s, const QString& id) {
    // Matches on the id alone, so the walk-in row can be deleted too; the next
    // seedWalkInForBusiness would then insert a new one.
    return s.deleteWhere(customersTable(), QStringLiteral("id = ?"), {id});
}

Stream<std::vector<Customer>> CustomerDao::watchByBusiness(QString businessId) {
    return db_.watch({QStringLiteral("customers")},
                     [businessId](DbSession& s) { return listByBusiness(s, businessId); });
}

QFuture<std::optional<Customer>> CustomerDao::getWalkInForBusiness(QString businessId) {
    return db_.run([businessId](DbSession& s) { return getWalkInForBusiness(s, businessId); });
}

QFuture<void> CustomerDao::seedWalkInForBusiness(QString businessId) {
    // The lookup and the insert run in one job, on the same session.
    return db_.run([businessId](DbSession& s) { seedWalkInForBusiness(s, businessId); });
}

QFuture<QString> CustomerDao::insertCustomer(CustomersCompanion changeSet) {
    return db_.run([changeSet](DbSession& s) { return insertCustomer(s, changeSet); });
}

QFuture<bool> CustomerDao::updateCustomer(CustomersCompanion changeSet) {
    return db_.run([changeSet](DbSession& s) { return updateCustomer(s, changeSet); });
}

QFuture<std::optional<Customer>> CustomerDao::getById(QString id) {
    return db_.run([id](DbSession& s) { return getById(s, id); });
}

QFuture<int> CustomerDao::deleteCustomer(QString id) {
    return db_.run([id](DbSession& s) { return deleteCustomer(s, id); });
}
