#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

// A payment method of a business; deletedAt is set once it was removed. A plain record;
// two entities are never compared by value.
struct PaymentMethodEntity {
    QString id;
    QString businessId;
    QString name;
    int64_t sortOrder = 0;
    std::optional<QDateTime> deletedAt;
};
