/*
 * Turns a stored sale into the arguments of ReceiptFormatter::fromSale. Each group of items
 * becomes one receipt line, with the product and the unit price of its first item and the summed
 * quantity and total.
 */
#include "features/sales/presentation/stored_sale_receipt.h"

#include "features/payments/domain/payment_method_name.h"
#include "features/sales/domain/entities/sale_item_group.h"
#include "features/sales/domain/receipt_formatter.h"
#include "l10n/app_localizations.h"

ReceiptData storedSaleReceipt(const BusinessEntity& business, const StoredSale& stored,
                              const AppLocalizations& texts, const AppConfig& config) {
    QList<ReceiptLine> lines;
    for (const SaleItemGroup& group : groupSaleItemsForDisplay(stored.items)) {
        // Items of 2 and 3 pieces with totals of 4.00 and 6.00 give one line of 5 pieces and
        // 10.00.
        int64_t quantity = 0;
        double total = 0;
        for (const SaleItemEntity& item : group.items()) {
            quantity += item.quantity;
            total += item.total;
        }
        const QString& productId = group.first().productId;
        lines.append({stored.productNames.value(productId, texts.productIdLabel(productId)),
                      int(quantity), group.first().price, total});
    }
    // Without splits this stays unset instead of becoming an empty list, so fromSale can tell that
    // there is no breakdown.
    std::optional<QList<ReceiptPaymentLine>> payments;
    if (!stored.splits.empty()) {
        payments.emplace();
        for (const SalePaymentSplitEntity& split : stored.splits) {
            payments->append({localizedPaymentMethodName(texts, split.methodName), split.amount});
        }
    }
    const SaleEntity& s = stored.sale;
    return ReceiptFormatter::fromSale(
        business, s.saleNumber, s.createdAt, ReceiptFormatter::localizedLabels(texts, config),
        lines, payments, localizedPaymentMethodName(texts, s.paymentMethod), stored.cashier,
        s.paidAmount, s.balanceAmount, s.discountAmount, s.serviceChargeAmount, s.taxAmount,
        s.refundedAt);
}
