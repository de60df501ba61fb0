#pragma once

#include <QString>
#include <vector>

#include "core/state/stream.h"
#include "features/restaurant/domain/open_order_summary.h"

// The open orders of a business, waiting to be paid and closed.
class OpenOrdersRepository {
public:
    virtual ~OpenOrdersRepository() = default;

    // Newest first; again whenever sales or sale_items change.
    virtual Stream<std::vector<OpenOrderSummary>> watchOpenOrders(QString businessId) = 0;
};
