/*
 * Carries out the dining-table operations by handing them to the table DAO and turning its rows
 * into entities. One-off reads and writes run as callbacks on a database session, while the live
 * list and the default tables go through the database's DAO object. Both list paths share one row
 * conversion, so a snapshot and the live list have the same shape.
 */
#include "features/tables/data/repositories/restaurant_table_repository_impl.h"

#include <QDateTime>

#include "core/database/app_database.h"
#include "core/database/daos/restaurant_table_dao.h"
#include "core/errors/app_exception.h"
#include "core/state/stream_transform.h"

namespace {
RestaurantTableEntity _toEntity(const RestaurantTable& row) {
    return RestaurantTableEntity{row.id(), row.name(), row.tableNumber()};
}

std::vector<RestaurantTableEntity> toEntities(const std::vector<RestaurantTable>& rows) {
    std::vector<RestaurantTableEntity> out;
    out.reserve(rows.size());
    for (const RestaurantTable& row : rows) out.push_back(_toEntity(row));
    return out;
}

StateError notFound() { return StateError(QStringLiteral("Table not found")); }
}  // namespace

RestaurantTableRepositoryImpl::RestaurantTableRepositoryImpl(std::shared_ptr<AppDatabase> db)
    : db_(std::move(db)) {}

QFuture<std::vector<RestaurantTableEntity>> RestaurantTableRepositoryImpl::listActive(
    QString businessId) {
    // The id is captured by value, so the callback does not refer to this call's parameter after
    // the future has been returned.
    return db_->run([businessId](DbSession& s) {
        return toEntities(RestaurantTableDao::listActiveByBusiness(s, businessId));
    });
}

Stream<std::vector<RestaurantTableEntity>> RestaurantTableRepositoryImpl::watchActive(
    QString businessId) {
    return mapStream(db_->restaurantTableDao().watchActiveByBusiness(std::move(businessId)),
                     &toEntities);
}

QFuture<void> RestaurantTableRepositoryImpl::ensureDefaults(QString businessId) {
    return db_->restaurantTableDao().seedDefaultsForBusiness(std::move(businessId));
}

QFuture<QString> RestaurantTableRepositoryImpl::create(QString businessId, QString name) {
    return db_->run([businessId, name](DbSession& s) {
        const QDateTime now = s.clock().now();
        // The number is read in the same session callback that inserts the row, and must come
        // first because the row stores it.
        const int64_t number = RestaurantTableDao::nextTableNumber(s, businessId);
        return RestaurantTableDao::insertRestaurantTable(
            s, RestaurantTablesCompanion::insert({.businessId = businessId,
                                                  .name = name.trimmed(),
                                                  .tableNumber = number,
                                                  .createdAt = now}));
    });
}

QFuture<void> RestaurantTableRepositoryImpl::rename(QString id, QString name) {
    return db_->run([id, name](DbSession& s) {
        // A count of 0 means no row was renamed; throwing keeps that from ending as a success.
        if (RestaurantTableDao::renameRestaurantTable(s, id, name.trimmed()) == 0) {
            throw notFound();
        }
    });
}

QFuture<void> RestaurantTableRepositoryImpl::remove(QString id) {
    return db_->run([id](DbSession& s) {
        if (RestaurantTableDao::deactivateRestaurantTable(s, id) == 0) throw notFound();
    });
}
