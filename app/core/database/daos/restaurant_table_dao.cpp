/*
 * Keeps a business's rows in restaurant_tables. The static overloads hold the SQL and take an open
 * session, while the overloads that return a future or a stream copy their arguments into a lambda
 * and let the database supply that session. Listing filters on the active flag, but seeding,
 * numbering and inserting look at inactive rows too, because a removed table still holds its name
 * and number. Renaming, deactivating and reviving a row also set its sync status to pending.
 */
#include "core/database/daos/restaurant_table_dao.h"

#include <QDateTime>

#include "core/database/app_database.h"
#include "core/database/daos/dao_support.h"

namespace {
// Includes inactive rows, unlike listActiveByBusiness. Seeding needs them to tell a business that
// removed its tables from one that never had a table.
std::vector<RestaurantTable> allOfBusiness(DbSession& s, const QString& businessId) {
    return s.selectRows<RestaurantTable>(
        QStringLiteral("SELECT * FROM restaurant_tables WHERE business_id = ? ORDER BY rowid"),
        {businessId});
}
}  // namespace

std::vector<RestaurantTable> RestaurantTableDao::listActiveByBusiness(DbSession& s,
                                                                      const QString& businessId) {
    return s.selectRows<RestaurantTable>(
        QStringLiteral("SELECT * FROM restaurant_tables WHERE business_id = ? AND is_active = 1 "
                       "ORDER BY table_number ASC, name ASC"),
        {businessId});
}

// Calling it again straight after a first run adds nothing, because both checks look at the rows
// already stored, active or not.
void RestaurantTableDao::seedDefaultsForBusiness(DbSession& s, const QString& businessId) {
    const std::vector<RestaurantTable> existing = allOfBusiness(s, businessId);
    const QDateTime now = s.clock().now();
    bool hasTakeaway = false;
    for (const RestaurantTable& table : existing) {
        // Either sign is enough: the number 0, or the name in any letter case and with outer
        // spaces. A table " TakeAway " numbered 5 therefore counts.
        if (table.tableNumber() == 0 ||
            table.name().trimmed().toLower() == QLatin1String("takeaway")) {
            hasTakeaway = true;
        }
    }
    if (!hasTakeaway) {
        RestaurantTablesCompanion::InsertFields extra;
        extra.capacity = int64_t(1);
        s.insert(RestaurantTablesCompanion::insert({.businessId = businessId,
                                                    .name = QStringLiteral("Takeaway"),
                                                    .tableNumber = 0,
                                                    .createdAt = now},
                                                   std::move(extra)));
    }
    // The list was read before the Takeaway insert above, so a new business still counts as empty
    // here and ends up with tables 0, 1 and 2. A business whose single table is number 7 gets
    // Takeaway and nothing more.
    if (existing.empty()) {
        for (int64_t n : {1, 2}) {
            s.insert(RestaurantTablesCompanion::insert(
                {.businessId = businessId,
                 .name = QStringLiteral("Table ") + QString::number(n),
                 .tableNumber = n,
                 .createdAt = now}));
        }
    }
}

QString RestaurantTableDao::insertRestaurantTable(DbSession& s,
                                                  const RestaurantTablesCompanion& changeSet) {
    // Without both a business and a name there is nothing to match on, so such a change set goes
    // straight to the insert.
    if (changeSet.businessId().isPresent() && changeSet.name().isPresent()) {
        const auto same = s.selectFirstRow<RestaurantTable>(
            QStringLiteral("SELECT * FROM restaurant_tables WHERE business_id = ? AND name = ? "
                           "LIMIT 1"),
            {changeSet.businessId().value(), changeSet.name().value()});
        if (same && !same->isActive()) {
            // The revived row keeps its id. Number, active flag and sync status are the fields set
            // here; other values in the change set, such as a capacity, are not carried over.
            RestaurantTablesCompanion::Fields revive;
            revive.tableNumber = changeSet.tableNumber();
            revive.isActive = true;
            revive.syncStatus = QStringLiteral("pending");
            s.update(RestaurantTablesCompanion(std::move(revive)), QStringLiteral("id = ?"),
                     {same->id()});
            return same->id();
        }
    }
    return insertWithId(s, changeSet);
}

// Inactive rows count as well, so a removed table's number is not handed out again, and gaps stay
// open: 0, 1, 2 and an inactive 5 give 6.
int64_t RestaurantTableDao::nextTableNumber(DbSession& s, const QString& businessId) {
    const SqliteValue highest = s.selectValue(
        QStringLiteral("SELECT MAX(table_number) FROM restaurant_tables WHERE business_id = ?"),
        {businessId});
    // MAX over no rows is NULL, which is no int64_t in the variant, so the method falls through to
    // 1.
    if (const auto* n = std::get_if<int64_t>(&highest)) return *n + 1;
    return 1;
}

int RestaurantTableDao::renameRestaurantTable(DbSession& s, const QString& id,
                                              const QString& name) {
    RestaurantTablesCompanion::Fields f;
    f.name = name;
    f.syncStatus = QStringLiteral("pending");
    return s.update(RestaurantTablesCompanion(std::move(f)), QStringLiteral("id = ?"), {id});
}

// The row stays in place: its number still counts in nextTableNumber, and insertRestaurantTable
// can find it again by name.
int RestaurantTableDao::deactivateRestaurantTable(DbSession& s, const QString& id) {
    RestaurantTablesCompanion::Fields f;
    f.isActive = false;
    f.syncStatus = QStringLiteral("pending");
    return s.update(RestaurantTablesCompanion(std::move(f)), QStringLiteral("id = ?"), {id});
}

QFuture<std::vector<RestaurantTable>> RestaurantTableDao::listActiveByBusiness(QString businessId) {
    return db_.run([businessId](DbSession& s) { return listActiveByBusiness(s, businessId); });
}

// Runs the same query as the list, tied to changes of the one table that the query reads.
Stream<std::vector<RestaurantTable>> RestaurantTableDao::watchActiveByBusiness(QString businessId) {
    return db_.watch({QStringLiteral("restaurant_tables")},
                     [businessId](DbSession& s) { return listActiveByBusiness(s, businessId); });
}

QFuture<void> RestaurantTableDao::seedDefaultsForBusiness(QString businessId) {
    return db_.run([businessId](DbSession& s) { seedDefaultsForBusiness(s, businessId); });
}

QFuture<QString> RestaurantTableDao::insertRestaurantTable(RestaurantTablesCompanion changeSet) {
    return db_.run([changeSet](DbSession& s) { return insertRestaurantTable(s, changeSet); });
}

QFuture<int64_t> RestaurantTableDao::nextTableNumber(QString businessId) {
    return db_.run([businessId](DbSession& s) { return nextTableNumber(s, businessId); });
}

QFuture<int> RestaurantTableDao::renameRestaurantTable(QString id, QString name) {
    return db_.run([id, name](DbSession& s) { return renameRestaurantTable(s, id, name); });
}

QFuture<int> RestaurantTableDao::deactivateRestaurantTable(QString id) {
    return db_.run([id](DbSession& s) { return deactivateRestaurantTable(s, id); });
}
