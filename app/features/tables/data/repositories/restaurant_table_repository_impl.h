/*
 * Declares the database-backed form of the dining-table repository. It shares ownership of the
 * database, which therefore lives at least as long as the repository. AppDatabase is only
 * forward-declared, so including this header does not pull in its definition.
 */
#pragma once

#include <memory>

#include "features/tables/domain/repositories/restaurant_table_repository.h"

class AppDatabase;

class RestaurantTableRepositoryImpl : public RestaurantTableRepository {
public:
    explicit RestaurantTableRepositoryImpl(std::shared_ptr<AppDatabase> db);

    QFuture<std::vector<RestaurantTableEntity>> listActive(QString businessId) override;
    Stream<std::vector<RestaurantTableEntity>> watchActive(QString businessId) override;
    QFuture<void> ensureDefaults(QString businessId) override;
    QFuture<QString> create(QString businessId, QString name) override;
    QFuture<void> rename(QString id, QString name) override;
    QFuture<void> remove(QString id) override;

private:
    std::shared_ptr<AppDatabase> db_;
};
