#pragma once

#include <QMap>
#include <QString>
#include <optional>
#include <vector>

#include "features/sales/domain/entities/sale_entity.h"

// A stored sale with everything its receipt shows, read in one go.
struct StoredSale {
    SaleEntity sale;
    std::vector<SaleItemEntity> items;           // table order
    std::vector<SalePaymentSplitEntity> splits;  // by split id
    // Product id → name, for the products that still exist.
    QMap<QString, QString> productNames;
    // The display name of the sale's cashier while the account exists and is active.
    std::optional<QString> cashier;
};
