#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "features/business/domain/entities/discount_mode.h"

// One shop or restaurant: contact data, selling settings and sync state.
// A plain record; two entities are never compared by value.
struct BusinessEntity {
    QString id;
    QString name;
    std::optional<QString> logo;
    std::optional<QString> phone;
    std::optional<QString> address;
    QString currency;
    bool blockSaleWhenOutOfStock = false;
    bool allowCreditSales = false;
    bool discountEnabled = false;
    DiscountMode discountMode = DiscountMode::seller;
    double discountValue = 0;
    double taxPercent = 0;
    double serviceChargePercent = 0;
    int minStockQuantityAlert = 0;
    bool syncEnabled = false;
    std::optional<QString> syncCode;
    std::optional<QString> recoveryCodeHash;
    std::optional<QDateTime> recoveryCodeAcknowledgedAt;
    QDateTime createdAt;
};
