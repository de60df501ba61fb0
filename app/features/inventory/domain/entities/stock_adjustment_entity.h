#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

// One stock journal row: positive quantityDelta added stock, negative removed it. A plain
// record; two entities are never compared by value.
struct StockAdjustmentEntity {
    QString id;
    QString productId;
    int64_t quantityDelta = 0;
    QString reasonCode;
    std::optional<QString> note;
    QDateTime createdAt;
    std::optional<QString> userId;
};
