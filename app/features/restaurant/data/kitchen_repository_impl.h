#pragma once

#include "core/database/app_database.h"
#include "features/restaurant/domain/kitchen_repository.h"

class KitchenRepositoryImpl : public KitchenRepository {
public:
    explicit KitchenRepositoryImpl(AppDatabase& db) : db_(db) {}

    Stream<std::vector<KitchenOrderItem>> watchItems(QString businessId, bool history,
                                                     int orders = 0) override;
    // Reads then writes, without a transaction: the display ignores taps on an item
    // whose update is still on its way.
    QFuture<void> updateItemStatus(QString businessId, QString itemId,
                                   KitchenItemStatus status) override;

private:
    AppDatabase& db_;
};
