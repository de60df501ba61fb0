#pragma once

#include <QFuture>
#include <QString>
#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

#include "features/sales/domain/entities/cart_line.h"
#include "features/sales/domain/entities/sale_modes.h"
#include "features/sales/domain/entities/sale_payment_split_input.h"
#include "features/sales/domain/entities/stored_sale.h"

// The first cart line that the stock cannot cover.
struct StockShortage {
    QString name;                    // the product's name; the line's when the product is gone
    std::optional<int64_t> inStock;  // none: no product has the line's id any more
    int64_t wanted = 0;
};

// What the register's checkout stores: the cart, the payments and the amounts it settled,
// filled by field name (designated initialisers, in this order).
struct SaleCompletionRequest {
    bool enforceStock = false;
    QString businessId;
    std::optional<QString> customerId;
    std::vector<CartLine> lines;
    std::vector<SalePaymentSplitInput> payments;
    double discount = 0;
    double paidAmount = 0;
    double serviceCharge = 0;
    double tax = 0;
    SaleType saleType = SaleType::cash;
    std::optional<QString> userId;
};

// What the restaurant register sends to the kitchen: the cart as a new open order for a
// table, without payment.
struct OpenOrderRequest {
    bool enforceStock = false;
    QString businessId;
    std::vector<CartLine> lines;
    std::optional<QString> tableName;
    std::optional<int64_t> tableNumber;
    double discount = 0;
    double serviceCharge = 0;
    double tax = 0;
    std::optional<QString> userId;
};

// A stored open order and its sale number, when reading it back found it.
struct SubmittedOrder {
    QString orderId;
    std::optional<QString> saleNumber;
};

// A stored sale and, when reading it back worked, the sale as stored. The sale stays
// stored whatever the read-back did.
struct CompletedSale {
    QString saleId;
    std::optional<StoredSale> stored;  // none when the read-back found nothing or failed
    std::exception_ptr readBackError;  // set when the read-back failed
};

// The register's multi-step roads, each one database job: every rule and message of the
// sale itself belongs to the sale engine; its errors arrive in the futures unchanged.
class SaleCompletionService {
public:
    virtual ~SaleCompletionService() = default;
    // Looks at the lines in cart order and stops at the first that a stock-limited product
    // cannot cover, or whose product is gone.
    virtual QFuture<std::optional<StockShortage>> checkStock(std::vector<CartLine> lines) = 0;
    // Stores the sale (one transaction), then reads it back in the same job.
    virtual QFuture<CompletedSale> completeSale(SaleCompletionRequest request) = 0;
    // Stores the open order, its items "new" for the kitchen and its stock taken off (one
    // transaction), then reads its sale number back in the same job; a failed read-back
    // leaves the order stored and the number none.
    virtual QFuture<SubmittedOrder> createOpenOrder(OpenOrderRequest request) = 0;
};
