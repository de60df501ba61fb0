#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "core/database/kitchen_item_status.h"

// One open order as its list shows it: where it is served, what it costs so far and how far
// the kitchen has got with it.
struct OpenOrderSummary {
    QString saleId;
    QString saleNumber;
    // The sale's table name, else "Table " + its number, else none.
    std::optional<QString> tableLabel;
    QDateTime createdAt;
    double finalAmount = 0;
    // The earliest status among its items; none while it holds no item.
    std::optional<KitchenItemStatus> kitchenStatus;
    // The staff member who took the order.
    std::optional<QString> userId;
};
