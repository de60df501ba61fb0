#pragma once

#include <QFuture>
#include <QString>
#include <vector>

#include "core/state/stream.h"
#include "features/restaurant/domain/kitchen_order_item.h"

// The kitchen display's view of sale items: the queue (not yet completed) and the
// history (completed), and moving an item's status forward.
class KitchenRepository {
public:
    virtual ~KitchenRepository() = default;

    // history false: the queue, oldest sale first; true: the history, newest sale first,
    // of the `orders` most recent orders with a completed item (0: all of them). Again
    // whenever sale_items, sales, products or staff_users change.
    virtual Stream<std::vector<KitchenOrderItem>> watchItems(QString businessId, bool history,
                                                             int orders = 0) = 0;
    // StateError for a missing item or a step back.
    virtual QFuture<void> updateItemStatus(QString businessId, QString itemId,
                                           KitchenItemStatus status) = 0;
};
