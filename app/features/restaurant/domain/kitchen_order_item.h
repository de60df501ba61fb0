#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

#include "core/database/kitchen_item_status.h"

// One entry of the kitchen queue or history: a sale item with what the kitchen display
// shows of its sale, product and staff member.
struct KitchenOrderItem {
    QString itemId;
    QString saleId;
    QString saleNumber;
    // The sale's table name, else "Table " + its number, else none.
    std::optional<QString> tableLabel;
    QString productName;
    int64_t quantity = 0;
    KitchenItemStatus status = KitchenItemStatus::completed;
    QDateTime createdAt;
    std::optional<QString> userId;
    std::optional<QString> staffName;

    std::optional<KitchenItemStatus> nextStatus() const { return nextKitchenStatus(status); }
    bool operator==(const KitchenOrderItem&) const = default;
};
