/*
 * Changes an order while it is open and finally closes it. Adding, editing and removing items
 * follow one path inside a transaction: load the sale and require the open status, check the
 * product, write the line, move stock for products that count it, and last call
 * reconcileOpenOrderTotals, which works the totals out again from the stored lines. Closing
 * settles the final amount stored on the sale, so an edit that left out the recalculation would be
 * paid at the old amount. Sums and comparisons use integer minor units, which are turned back into
 * decimals for storing.
 */
#include <algorithm>

#include "core/database/daos/sale_engine.h"
#include "core/database/daos/sale_queries.h"
#include "core/database/schema/column_conversions.h"
#include "core/database/schema/companions/sale_items_companion.h"
#include "core/database/schema/companions/sales_companion.h"
#include "core/database/schema/rows/businesses_data.h"
#include "core/errors/app_exception.h"
#include "core/errors/insufficient_stock_exception.h"
#include "core/utils/checked_int64.h"
#include "core/utils/id_generator.h"
#include "core/utils/money_minor_units.h"

namespace {

// Adding items and editing a quantity refuse a bad value with this same wording.
const QString kItemQuantityMessage = QStringLiteral("Item quantity must be greater than zero");

// Tells the cloud sync that the row was deleted here; written with the delete, so a
// rolled-back removal leaves no tombstone either.
void queueTombstone(DbSession& session, const QString& businessId, const QString& rowId,
                    const QString& table, const QDateTime& deletedAt) {
    // The values follow the column list, where the table comes before the row id, while the
    // function takes the row id first. Both are strings, so swapping them would still compile. The
    // time is bound as milliseconds since the Unix epoch.
    session.execute(QStringLiteral("INSERT INTO sync_tombstones (id, business_id, target_table, "
                                   "target_row_id, deleted_at, sync_status) "
                                   "VALUES (?, ?, ?, ?, ?, ?)"),
                    {generateUuid(), businessId, table, rowId, deletedAt.toMSecsSinceEpoch(),
                     QStringLiteral("pending")});
}

}  // namespace

// The batch is added as a whole or not at all: a later line can fail its checks after earlier
// lines were inserted and their stock moved, so the loop has to stay inside the one transaction.
void SaleEngine::addItemsToOpenOrder(bool enforceStock, const QString& businessId,
                                     const std::vector<SaleLineDraft>& lines, const QString& saleId,
                                     const std::optional<QString>& userId) {
    session_.transaction([&] {
        const Sale sale = saleOfBusiness(saleId, businessId, QStringLiteral("Order not found"));
        // The status is read in the same transaction as the writes, so the order cannot be closed
        // between the check and the inserts.
        if (sale.orderStatus() != QLatin1String("open")) {
            throw StateError(QStringLiteral("Only open orders can receive more items"));
        }
        const std::vector<SaleLineDraft> merged = mergeLines(lines);
        if (merged.empty()) throw ArgumentError(QStringLiteral("No items selected"));
        // Quantities are judged on the lines as they were given, not on the merged ones. The
        // result is a set of product ids, which lets the loop refuse a merged line by its product.
        const std::set<QString> refusedQuantity = productsWithRefusedQuantity(lines);

        // One time and one note serve the whole batch, so its stock movements can be recognised as
        // belonging together.
        const QDateTime at = now();
        const QString note = QStringLiteral("Added to order #") + sale.saleNumber();
        for (const SaleLineDraft& line : merged) {
            if (refusedQuantity.count(line.productId) != 0) {
                throw ArgumentError(kItemQuantityMessage);
            }
            // The product is looked up within the business, so an id that belongs to another
            // business is refused as invalid.
            auto product = productOfBusiness(line.productId, businessId);
            if (!product) throw StateError(QStringLiteral("Invalid product ") + line.productId);
            if (!product->isAvailable()) {
                throw StateError(product->name() + QStringLiteral(" is no longer available"));
            }
            // The stock rule applies only when the caller enforces it and the product counts
            // stock. With 5 in stock a line of 5 passes and a line of 7 is refused.
            if (enforceStock && countsStock(*product) && product->stockQty() < line.quantity) {
                throw InsufficientStockException(product->name(), product->stockQty(),
                                                 line.quantity);
            }
            SaleItemsCompanion::InsertFields fresh;
            fresh.itemStatus = storedText(KitchenItemStatus::newItem);
            session_.insert(SaleItemsCompanion::insert(
                {.saleId = saleId,
                 .productId = product->id(),
                 .quantity = line.quantity,
                 .price = line.unitPrice,
                 .total = fromMinorUnits(itemTotalMinor(line.quantity, line.unitPrice))},
                fresh));
            // This does not depend on enforceStock: a sale made with the rule switched off still
            // has to be taken from stock.
            if (countsStock(*product)) {
                moveStock(*product, -line.quantity, QStringLiteral("pos_sale"), note, userId, at);
            }
        }
        // Must come after the loop, because it sums the item rows as stored, the new ones
        // included.
        reconcileOpenOrderTotals(businessId, saleId);
    });
}

void SaleEngine::updateOpenOrderItemQuantity(const QString& businessId, const QString& itemId,
                                             int64_t quantity, const QString& saleId,
                                             const std::optional<QString>& userId) {
    // Needs no data, so it is refused before a transaction is opened.
    if (quantity < 1) throw ArgumentError(kItemQuantityMessage);
    session_.transaction([&] {
        const Sale sale = saleOfBusiness(saleId, businessId, QStringLiteral("Order not found"));
        if (sale.orderStatus() != QLatin1String("open")) {
            throw StateError(QStringLiteral("Closed orders cannot be edited"));
        }
        // Matching the sale as well as the id keeps an item of another order from being edited
        // through this one.
        auto item = session_.selectFirstRow<SaleItem>(
            QStringLiteral("SELECT * FROM sale_items WHERE id = ? AND sale_id = ?"),
            {itemId, saleId});
        if (!item) throw StateError(QStringLiteral("Order item not found"));
        // Leaves only the lambda: the transaction ends normally with no stock movement and no new
        // pending mark.
        if (item->quantity() == quantity) return;

        auto product = productOfBusiness(item->productId(), businessId);
        if (!product) throw StateError(QStringLiteral("Invalid product ") + item->productId());
        // Positive when more is wanted: going from 2 to 5 gives 3 and moves stock by -3, while
        // going from 5 to 2 gives -3 and puts 3 back.
        const int64_t difference = quantityInRange(checkedSubtract(quantity, item->quantity()));
        // More of a tracked product needs the stock, whatever the selling rule says.
        if (difference > 0 && countsStock(*product) && product->stockQty() < difference) {
            throw InsufficientStockException(product->name(), product->stockQty(), difference);
        }
        const QDateTime at = now();
        SaleItemsCompanion::Fields edited;
        edited.quantity = quantity;
        // Uses the price stored on the item, so a later change of the product's price does not
        // reach lines already ordered.
        edited.total = fromMinorUnits(itemTotalMinor(quantity, item->price()));
        edited.syncStatus = QStringLiteral("pending");
        session_.update(SaleItemsCompanion(edited), QStringLiteral("id = ?"), {itemId});
        if (countsStock(*product)) {
            moveStock(*product, quantityInRange(checkedSubtract(0, difference)),
                      QStringLiteral("pos_sale"),
                      QStringLiteral("Edited order #") + sale.saleNumber(), userId, at);
        }
        reconcileOpenOrderTotals(businessId, saleId);
    });
}

void SaleEngine::removeOpenOrderItem(const QString& businessId, const QString& itemId,
                                     const QString& saleId, const std::optional<QString>& userId) {
    session_.transaction([&] {
        const Sale sale = saleOfBusiness(saleId, businessId, QStringLiteral("Order not found"));
        if (sale.orderStatus() != QLatin1String("open")) {
            throw StateError(QStringLiteral("Closed orders cannot be edited"));
        }
        auto item = session_.selectFirstRow<SaleItem>(
            QStringLiteral("SELECT * FROM sale_items WHERE id = ? AND sale_id = ?"),
            {itemId, saleId});
        if (!item) throw StateError(QStringLiteral("Order item not found"));
        // The item was found above, so a count of 1 means it is the last one. The check has to
        // come before the stock movement and the delete.
        const int64_t count = session_.selectInt(
            QStringLiteral("SELECT COUNT(*) FROM sale_items WHERE sale_id = ?"), {saleId});
        if (count < 2) {
            throw StateError(QStringLiteral("The last item cannot be removed from an open order"));
        }
        auto product = productOfBusiness(item->productId(), businessId);
        if (!product) throw StateError(QStringLiteral("Invalid product ") + item->productId());

        const QDateTime at = now();
        if (countsStock(*product)) {
            // The whole quantity of the line goes back, as a positive movement with the same
            // reason that took it out.
            moveStock(*product, item->quantity(), QStringLiteral("pos_sale"),
                      QStringLiteral("Removed from order #") + sale.saleNumber(), userId, at);
        }
        // Shares its time with the stock movement and names the row that the next statement
        // deletes.
        queueTombstone(session_, businessId, itemId, QStringLiteral("sale_items"), at);
        session_.deleteWhere(SaleItem::table(), QStringLiteral("id = ?"), {itemId});
        reconcileOpenOrderTotals(businessId, saleId);
    });
}

// The payments must match exactly what is owed. Every check runs before the first write, and the
// sale is marked closed only after its payments are inserted, all in one transaction.
void SaleEngine::closeOpenOrder(const QString& businessId,
                                const std::vector<PaymentSplitDraft>& payments,
                                const QString& saleId) {
    session_.transaction([&] {
        const Sale sale = saleOfBusiness(saleId, businessId, QStringLiteral("Order not found"));
        if (sale.orderStatus() != QLatin1String("open")) {
            throw StateError(QStringLiteral("Order is already closed"));
        }
        // Whatever was paid before (an order that arrived by sync part paid) is not owed
        // again: the payments settle what is still due.
        const int64_t paidMinor = toMinorUnits(sale.paidAmount());
        // With nothing paid yet the splits are checked against the full final amount.
        if (paidMinor <= 0) {
            validatePaymentSplits(payments, sale.finalAmount());
        } else {
            if (payments.empty()) {
                throw ArgumentError(QStringLiteral("At least one payment split is required"));
            }
            // In minor units, a final amount of 5000 with 2000 already paid leaves 3000 owed. If
            // more was paid than the final amount, the result is held at 0 instead of going
            // negative.
            const int64_t owed = std::max<int64_t>(toMinorUnits(sale.finalAmount()) - paidMinor, 0);
            const int64_t sum = paymentMinorUnits(payments);
            if (sum != owed) {
                throw ArgumentError(QStringLiteral("Payment total (%1) must equal balance (%2)")
                                        .arg(QString::number(fromMinorUnits(sum), 'f', 2),
                                             QString::number(fromMinorUnits(owed), 'f', 2)));
            }
        }
        checkSettlingSize(payments);
        // Two tills may close one order before either hears of the other: the closing's
        // payments are one settling, so every device keeps one closing's payments.
        insertSettlingPayments(saleId, payments, balance_settlings::SettlingKind::closing);
        SalesCompanion::Fields closed;
        closed.paymentMethod = paymentMethodSummary(payments);
        // The final amount is stored rather than the sum of these payments, which cover only the
        // rest when part was paid before.
        closed.paidAmount = sale.finalAmount();
        closed.balanceAmount = 0.0;
        closed.paymentStatus = QStringLiteral("paid");
        closed.orderStatus = QStringLiteral("closed");
        closed.syncStatus = QStringLiteral("pending");
        session_.update(SalesCompanion(closed), QStringLiteral("id = ?"), {saleId});
    });
}

// Returns true only when new totals were written. False covers both totals that already agree and
// a sale that is absent, closed or of another business.
bool SaleEngine::reconcileOpenOrderTotals(const QString& businessId, const QString& saleId) {
    auto sale = SaleQueries(session_).getById(saleId);
    if (!sale || sale->businessId() != businessId || sale->orderStatus() != QLatin1String("open")) {
        return false;
    }
    auto business = session_.selectFirstRow<BusinessesData>(
        QStringLiteral("SELECT * FROM businesses WHERE id = ?"), {businessId});
    // Thrown inside the caller's transaction, so the item change that led here fails with it.
    if (!business) throw StateError(QStringLiteral("Business not found"));

    int64_t subtotal = 0;
    // Rebuilt from quantity and price on each item; the total stored on the item is not read.
    for (const SaleItem& item : SaleQueries(session_).itemsForSale(saleId)) {
        subtotal =
            quantityInRange(checkedAdd(subtotal, itemTotalMinor(item.quantity(), item.price())));
    }
    int64_t discount = 0;
    // With discounts switched off the discount stays 0, even if the sale carried one before.
    if (business->discountEnabled()) {
        const QString& mode = business->discountMode();
        if (mode == QLatin1String("fixed")) {
            discount = toMinorUnits(business->discountValue());
        } else if (mode == QLatin1String("percent")) {
            discount =
                percentOfMinorUnits(subtotal, std::clamp(business->discountValue(), 0.0, 100.0));
        } else {
            // For any other mode the discount already stored on the sale is kept.
            discount = toMinorUnits(sale->discountAmount());
        }
        // A fixed discount of 500 on a subtotal of 300 becomes 300, so the amounts below never
        // start from a negative base.
        discount = std::clamp<int64_t>(discount, 0, std::max<int64_t>(subtotal, 0));
    }
    // The order of the steps matters: the service charge is taken after the discount, and tax is
    // taken on both. A subtotal of 10000 with 10% discount, 5% service and 20% tax gives a
    // discount of 1000, a charge of 450, tax of 1890 and a final amount of 11340.
    const int64_t serviceCharge =
        percentOfMinorUnits(subtotal - discount, business->serviceChargePercent());
    const int64_t tax =
        percentOfMinorUnits(subtotal + serviceCharge - discount, business->taxPercent());
    const int64_t finalAmount = subtotal + serviceCharge + tax - discount;

    // Comparing in minor units keeps tiny decimal differences from counting as a change, and
    // returning here avoids marking an unchanged sale as pending for sync.
    if (subtotal == toMinorUnits(sale->totalAmount()) &&
        discount == toMinorUnits(sale->discountAmount()) &&
        serviceCharge == toMinorUnits(sale->serviceChargeAmount()) &&
        tax == toMinorUnits(sale->taxAmount()) &&
        finalAmount == toMinorUnits(sale->finalAmount()) &&
        finalAmount == toMinorUnits(sale->balanceAmount())) {
        return false;
    }
    SalesCompanion::Fields totals;
    totals.totalAmount = fromMinorUnits(subtotal);
    totals.discountAmount = fromMinorUnits(discount);
    totals.serviceChargeAmount = fromMinorUnits(serviceCharge);
    totals.taxAmount = fromMinorUnits(tax);
    totals.finalAmount = fromMinorUnits(finalAmount);
    totals.balanceAmount = fromMinorUnits(finalAmount);
    totals.syncStatus = QStringLiteral("pending");
    session_.update(SalesCompanion(totals), QStringLiteral("id = ?"), {saleId});
    return true;
}
