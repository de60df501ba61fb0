/*
 * Declares the open orders repository over the app's database, which it only refers to and which
 * must outlive it.
 */
#pragma once

#include "core/database/app_database.h"
#include "features/restaurant/domain/open_orders_repository.h"

class OpenOrdersRepositoryImpl : public OpenOrdersRepository {
public:
    explicit OpenOrdersRepositoryImpl(AppDatabase& db) : db_(db) {}

    Stream<std::vector<OpenOrderSummary>> watchOpenOrders(QString businessId) override;

private:
    AppDatabase& db_;
};
