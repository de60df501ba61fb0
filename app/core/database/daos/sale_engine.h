#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "core/database/daos/balance_settlings.h"
#include "core/database/db_session.h"
#include "core/database/kitchen_item_status.h"
#include "core/database/payment_split_draft.h"
#include "core/database/sale_line_draft.h"
#include "core/database/schema/rows/business_device.h"
#include "core/database/schema/rows/product.h"
#include "core/database/schema/rows/sale.h"
#include "core/storage/preferences_store.h"

// One sale to write, filled by field name (designated initialisers, in this order); an
// ordinary cash sale needs the business, its lines, its payments and the item status.
struct CompleteSaleRequest {
    QString businessId;
    std::vector<SaleLineDraft> lines;
    std::vector<PaymentSplitDraft> payments;
    KitchenItemStatus itemStatus;
    // Refuses lines beyond the stock of tracked, non-service products.
    bool enforceStock = false;
    double discountAmount = 0;
    double serviceChargeAmount = 0;
    double taxAmount = 0;
    std::optional<QString> userId;
    std::optional<QString> customerId;
    QString orderStatus = QStringLiteral("closed");
    double paidAmount = 0;  // read only for a "credit" sale
    QString saleType = QStringLiteral("cash");
    std::optional<QString> tableName;
    std::optional<int64_t> tableNumber;
};

// The sale engine's writes as synchronous calls inside a job. Each write operation runs
// in one transaction (joining a running one), so a failure anywhere leaves nothing of
// it behind; SaleDao offers the same operations as futures.
//
//   db.run([&prefs](DbSession& s) {
//       return SaleEngine(s, prefs).completeSale({.businessId = businessId, .lines = lines,
//                                                 .payments = payments,
//                                                 .itemStatus = KitchenItemStatus::completed});
//   });
class SaleEngine {
public:
    // Every time written is the session's clock's "now".
    SaleEngine(DbSession& session, PreferencesStore& preferences);

    // Returns the new sale's id.
    QString completeSale(const CompleteSaleRequest& request);

    void refundSale(const QString& businessId, const QString& saleId,
                    const std::optional<QString>& userId);
    void clearBalance(const QString& businessId, const std::vector<PaymentSplitDraft>& payments,
                      const QString& saleId);

    void addItemsToOpenOrder(bool enforceStock, const QString& businessId,
                             const std::vector<SaleLineDraft>& lines, const QString& saleId,
                             const std::optional<QString>& userId);
    void updateOpenOrderItemQuantity(const QString& businessId, const QString& itemId,
                                     int64_t quantity, const QString& saleId,
                                     const std::optional<QString>& userId);
    void removeOpenOrderItem(const QString& businessId, const QString& itemId,
                             const QString& saleId, const std::optional<QString>& userId);
    void closeOpenOrder(const QString& businessId, const std::vector<PaymentSplitDraft>& payments,
                        const QString& saleId);
    // No transaction of its own: inside an edit it is part of it; the cloud sync calls it
    // as a plain read and write. True when the sale's totals were rewritten.
    bool reconcileOpenOrderTotals(const QString& businessId, const QString& saleId);

    // The payment method text of a sale paid with these payments, in this order.
    static QString paymentMethodSummary(const std::vector<PaymentSplitDraft>& payments);

private:
    QDateTime now() const;
    std::optional<Product> productOfBusiness(const QString& productId, const QString& businessId);
    static bool countsStock(const Product& product);
    // Moves the product's stock by delta and journals the move in one go; a stock level
    // that would leave the 64-bit range is refused with the quantity error. A journal row
    // with an id of its own (one event, the same row on every till) is written only once:
    // when it is there already, nothing moves.
    void moveStock(const Product& product, int64_t delta, const QString& reasonCode,
                   const QString& note, const std::optional<QString>& userId, const QDateTime& at,
                   const std::optional<QString>& journalId = std::nullopt);
    // The value, or the quantity error when the arithmetic that made it overflowed.
    static int64_t quantityInRange(std::optional<int64_t> value);
    // Quantity × unit price in minor units, exactly; the quantity error on overflow.
    static int64_t itemTotalMinor(int64_t quantity, double unitPrice);
    // The sale of this business, or the bad-state error with the given message.
    Sale saleOfBusiness(const QString& saleId, const QString& businessId,
                        const QString& notFoundMessage);

    static std::vector<SaleLineDraft> mergeLines(const std::vector<SaleLineDraft>& lines);
    // The products that have a line below one unit. Each merged line is refused for any of its
    // own lines, in its turn among the other checks, so a negative line cannot hide inside a
    // positive sum and an earlier line's refusal still comes first.
    static std::set<QString> productsWithRefusedQuantity(const std::vector<SaleLineDraft>& lines);
    // Checks each payment's name and amount and adds them up in minor units.
    static int64_t paymentMinorUnits(const std::vector<PaymentSplitDraft>& payments);
    static void validatePaymentSplits(const std::vector<PaymentSplitDraft>& payments, double total);
    // Refuses more payments than one settling can name (balance_settlings.h).
    static void checkSettlingSize(const std::vector<PaymentSplitDraft>& payments);
    // Writes the payments of one settling of the sale (a balance paid, an order closed) with
    // the ids that make them one unit, so a device that also holds another till's settling
    // of the same sale keeps one of the two whole, the same one everywhere.
    void insertSettlingPayments(const QString& saleId,
                                const std::vector<PaymentSplitDraft>& payments,
                                balance_settlings::SettlingKind kind);
    BusinessDevice ensureDefaultDeviceForBusiness(const QString& businessId);
    static QString nextDeviceCode(const QStringList& codes);
    BusinessDevice createBusinessDevice(const QString& businessId, const QString& deviceCode);
    int64_t nextSaleSequence(const QString& businessId, const QString& deviceId);
    static QString formatSaleNumber(const QString& deviceCode, int64_t sequence);

    DbSession& session_;
    PreferencesStore& preferences_;
};
