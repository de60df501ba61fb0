/*
 * Turns a cart into a stored sale: the sale row, its payment splits, its items and the stock they
 * take. Lines are first merged by product; the merged lines, the products and the line totals then
 * stay parallel by index down to the last loop. Lines, stock and payments are checked before a
 * device is chosen and a number is drawn, and an exception at any step leaves the transaction
 * body. An open order follows the same path but skips the payment check and starts unpaid.
 */
#include <algorithm>

#include "core/database/daos/sale_engine.h"
#include "core/database/schema/companions/sale_items_companion.h"
#include "core/database/schema/companions/sale_payment_splits_companion.h"
#include "core/database/schema/companions/sales_companion.h"
#include "core/errors/app_exception.h"
#include "core/errors/insufficient_stock_exception.h"
#include "core/utils/cents_rounding.h"
#include "core/utils/checked_int64.h"
#include "core/utils/id_generator.h"
#include "core/utils/money_minor_units.h"

namespace {
// The total comes in as the same integer that went into the subtotal, so the item rows and the
// sale row cannot drift apart through separate rounding.
SaleItemsCompanion itemInsert(const QString& saleId, const SaleLineDraft& line,
                              int64_t lineTotalMinor, KitchenItemStatus itemStatus) {
    SaleItemsCompanion::InsertFields optional;
    optional.itemStatus = storedText(itemStatus);
    return SaleItemsCompanion::insert({.saleId = saleId,
                                       .productId = line.productId,
                                       .quantity = line.quantity,
                                       .price = line.unitPrice,
                                       .total = fromMinorUnits(lineTotalMinor)},
                                      optional);
}
}  // namespace

// Returns the id of the new sale. Throws ArgumentError for an empty cart, a refused quantity or
// wrong payments, StateError for a product the business does not have, and
// InsufficientStockException when stock is enforced and too low.
QString SaleEngine::completeSale(const CompleteSaleRequest& request) {
    const CompleteSaleRequest& options = request;
    const QString& businessId = request.businessId;
    const std::vector<SaleLineDraft>& lines = request.lines;
    const std::vector<PaymentSplitDraft>& payments = request.payments;
    const double discountAmount = request.discountAmount;
    const double serviceChargeAmount = request.serviceChargeAmount;
    const double taxAmount = request.taxAmount;
    const std::optional<QString>& userId = request.userId;
    return session_.transaction([&] {
        // Merging comes before the stock check so that two lines of one product are weighed
        // together: with 5 in stock, 3 + 3 is refused although each line alone would pass.
        const std::vector<SaleLineDraft> merged = mergeLines(lines);
        if (merged.empty()) throw ArgumentError(QStringLiteral("Cart is empty"));
        // Read from the unmerged lines, because merging can hide a bad one: 3 and -1 would add up
        // to an acceptable 2.
        const std::set<QString> refusedQuantity = productsWithRefusedQuantity(lines);

        // One product per merged line, in the same order. The stock moves below start from these
        // copies, which works because a product occurs once after merging.
        std::vector<Product> products;
        products.reserve(merged.size());
        for (const SaleLineDraft& line : merged) {
            if (refusedQuantity.count(line.productId) != 0) {
                throw ArgumentError(QStringLiteral("Item quantity must be greater than zero"));
            }
            auto product = productOfBusiness(line.productId, businessId);
            if (!product) throw StateError(QStringLiteral("Invalid product ") + line.productId);
            if (request.enforceStock && countsStock(*product) &&
                product->stockQty() < line.quantity) {
                throw InsufficientStockException(product->name(), product->stockQty(),
                                                 line.quantity);
            }
            products.push_back(*product);
        }

        std::vector<int64_t> lineTotals;
        int64_t subtotalMinor = 0;
        for (const SaleLineDraft& line : merged) {
            lineTotals.push_back(itemTotalMinor(line.quantity, line.unitPrice));
            // An overflowing sum comes back empty from checkedAdd, and quantityInRange turns that
            // into an ArgumentError.
            subtotalMinor = quantityInRange(checkedAdd(subtotalMinor, lineTotals.back()));
        }
        const double subtotal = fromMinorUnits(subtotalMinor);
        // A subtotal of 8.25 with discount 1.00, service charge 0.50 and tax 0.40 gives 8.15. The
        // sale row stores both the subtotal and this amount.
        const double finalAmount = subtotal - discountAmount + serviceChargeAmount + taxAmount;

        const bool open = options.orderStatus == QLatin1String("open");
        const bool credit = options.saleType == QLatin1String("credit");
        // Credit sales are checked too: their splits must cover the full amount, with the unpaid
        // part given as a split named "credit".
        if (!open) validatePaymentSplits(payments, finalAmount);
        const QString summary = open ? QStringLiteral("Pending") : paymentMethodSummary(payments);

        // The device must be known before the sequence, which is counted per device. Both run
        // inside the transaction that inserts the sale, so the number read and the row using it
        // belong together.
        const BusinessDevice device = ensureDefaultDeviceForBusiness(businessId);
        const int64_t sequence = nextSaleSequence(businessId, device.id());
        const QString saleNumber = formatSaleNumber(device.deviceCode(), sequence);

        // An ordinary sale counts as paid in full, whatever paidAmount says. A credit sale clamps
        // paidAmount to the range from 0 to the total: for a total of 50, 70 becomes 50 and -5
        // becomes 0.
        double paid = finalAmount;
        if (open) {
            paid = 0;
        } else if (credit) {
            paid = std::min(std::max(options.paidAmount, 0.0), finalAmount);
        }
        // Rounding removes the residue of double subtraction: 0.3 - 0.1 is slightly below 0.2.
        const double balance = roundToCents(finalAmount - paid);
        QString paymentStatus = QStringLiteral("paid");
        if (open) {
            paymentStatus = QStringLiteral("unpaid");
        } else if (credit && paid < finalAmount) {
            // On a credit sale of 50, paying 20 is "partial" and paying 0 is "unpaid"; paying all
            // 50 keeps "paid".
            paymentStatus = paid > 0 ? QStringLiteral("partial") : QStringLiteral("unpaid");
        }

        // One time and one id for the whole sale: the journal entries carry the same time as the
        // sale row, and splits and items refer to this id.
        const QDateTime at = now();
        const QString saleId = generateUuid();
        SalesCompanion::InsertFields sale;
        sale.id = saleId;
        sale.discountAmount = discountAmount;
        sale.serviceChargeAmount = serviceChargeAmount;
        sale.taxAmount = taxAmount;
        sale.userId = userId;
        sale.customerId = options.customerId;
        sale.saleType = options.saleType;
        sale.paidAmount = paid;
        sale.balanceAmount = balance;
        sale.paymentStatus = paymentStatus;
        sale.orderStatus = options.orderStatus;
        sale.diningTableName = options.tableName;
        sale.diningTableNumber = options.tableNumber;
        session_.insert(SalesCompanion::insert({.businessId = businessId,
                                                .totalAmount = subtotal,
                                                .finalAmount = finalAmount,
                                                .paymentMethod = summary,
                                                .createdAt = at,
                                                .deviceId = device.id(),
                                                .deviceCode = device.deviceCode(),
                                                .deviceSequence = sequence,
                                                .saleNumber = saleNumber},
                                               sale));

        for (const PaymentSplitDraft& payment : payments) {
            const QString method = payment.methodName.trimmed();
            // The unpaid part of a credit sale lives in its balance, not in a split.
            if (credit && method.compare(QLatin1String("credit"), Qt::CaseInsensitive) == 0) {
                continue;
            }
            session_.insert(SalePaymentSplitsCompanion::insert(
                {.saleId = saleId, .methodName = method, .amount = payment.amount}));
        }

        const QString note = QStringLiteral("Sale #") + saleNumber;
        for (size_t i = 0; i < merged.size(); ++i) {
            const SaleLineDraft& line = merged[i];
            session_.insert(itemInsert(saleId, line, lineTotals[i], request.itemStatus));
            const Product& product = products[i];
            // Stock leaves here for open orders as well, and also when enforceStock is off, in
            // which case it can drop below zero.
            if (countsStock(product)) {
                moveStock(product, -line.quantity, QStringLiteral("pos_sale"), note, userId, at);
            }
        }
        return saleId;
    });
}
