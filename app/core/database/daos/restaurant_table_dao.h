#pragma once

#include <QFuture>
#include <QString>
#include <vector>

#include "core/database/schema/companions/restaurant_tables_companion.h"
#include "core/database/schema/rows/restaurant_table.h"
#include "core/state/stream.h"

class AppDatabase;
class DbSession;

// The dining tables of a business. Tables are never deleted: removing one clears its
// active flag, and adding one under a removed table's name brings that row back.
class RestaurantTableDao {
public:
    explicit RestaurantTableDao(AppDatabase& db) : db_(db) {}

    // Active tables by number, then name (byte order).
    QFuture<std::vector<RestaurantTable>> listActiveByBusiness(QString businessId);
    Stream<std::vector<RestaurantTable>> watchActiveByBusiness(QString businessId);
    // "Takeaway" (0) when the business has no takeaway table, and tables 1 and 2 when it
    // had no table at all.
    QFuture<void> seedDefaultsForBusiness(QString businessId);
    // Revives an inactive table of the same business and name, else inserts; returns the id.
    QFuture<QString> insertRestaurantTable(RestaurantTablesCompanion changeSet);
    // One more than the highest number the business ever used; 1 when it has no table.
    QFuture<int64_t> nextTableNumber(QString businessId);
    // Both return the rows changed (0 when the id matches no row).
    QFuture<int> renameRestaurantTable(QString id, QString name);
    QFuture<int> deactivateRestaurantTable(QString id);

    static std::vector<RestaurantTable> listActiveByBusiness(DbSession& s,
                                                             const QString& businessId);
    static void seedDefaultsForBusiness(DbSession& s, const QString& businessId);
    static QString insertRestaurantTable(DbSession& s, const RestaurantTablesCompanion& changeSet);
    static int64_t nextTableNumber(DbSession& s, const QString& businessId);
    static int renameRestaurantTable(DbSession& s, const QString& id, const QString& name);
    static int deactivateRestaurantTable(DbSession& s, const QString& id);

private:
    AppDatabase& db_;
};
