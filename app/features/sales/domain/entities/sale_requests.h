#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "features/sales/domain/entities/cart_line.h"
#include "features/sales/domain/entities/sale_modes.h"
#include "features/sales/domain/entities/sale_payment_split_input.h"

// What the register hands over to sell, filled by field name (designated initialisers, in
// this order), so the amounts cannot trade places.
struct CompleteSaleInput {
    QString businessId;
    std::vector<CartLine> lines;
    std::vector<SalePaymentSplitInput> payments;
    // Refuses lines beyond the stock of tracked, non-service products.
    bool enforceStock = false;
    std::optional<QString> customerId;
    double discount = 0;
    double paidAmount = 0;  // read only for a credit sale
    double serviceCharge = 0;
    double tax = 0;
    SaleType saleType = SaleType::cash;
    std::optional<QString> userId;
};

// A new open order at a table, filled by field name.
struct OpenOrderInput {
    QString businessId;
    std::vector<CartLine> lines;
    bool enforceStock = false;
    std::optional<QString> tableName;
    std::optional<int64_t> tableNumber;
    double discount = 0;
    double serviceCharge = 0;
    double tax = 0;
    std::optional<QString> userId;
};
