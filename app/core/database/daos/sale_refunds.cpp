#include "core/database/daos/balance_settlings.h"
#include "core/database/daos/sale_engine.h"
#include "core/database/daos/sale_queries.h"
#include "core/database/schema/companions/sale_payment_splits_companion.h"
#include "core/database/schema/companions/sales_companion.h"
#include "core/errors/app_exception.h"
#include "core/utils/id_generator.h"
#include "core/utils/money_minor_units.h"

void SaleEngine::refundSale(const QString& businessId, const QString& saleId,
                            const std::optional<QString>& userId) {
    session_.transaction([&] {
        const Sale sale = saleOfBusiness(saleId, businessId, QStringLiteral("Sale not found"));
        if (sale.orderStatus() != QLatin1String("closed")) {
            throw StateError(QStringLiteral("Open orders must be paid and closed, not refunded"));
        }
        if (sale.refundedAt()) throw StateError(QStringLiteral("Sale already refunded"));
        const std::vector<SaleItem> items = SaleQueries(session_).itemsForSale(saleId);
        if (items.empty()) throw StateError(QStringLiteral("Sale has no line items"));

        const QDateTime at = now();
        const QString note = QStringLiteral("Refund sale #") + sale.saleNumber();
        for (const SaleItem& item : items) {
            // Read again for every item, so two items of one product add up.
            auto product = productOfBusiness(item.productId(), businessId);
            if (!product) {
                throw StateError(QStringLiteral("Invalid product ") + item.productId());
            }
            if (!countsStock(*product)) continue;
            // Two tills may refund one sale before either hears of the other: the line's
            // return is one journal row on both, so its stock comes back once.
            moveStock(*product, item.quantity(), QStringLiteral("sale_refund"), note, userId, at,
                      eventRowId(QStringLiteral("sale_refund"), {saleId, item.id()}));
        }
        SalesCompanion::Fields refunded;
        refunded.refundedAt = std::optional<QDateTime>(at);
        session_.update(SalesCompanion(refunded), QStringLiteral("id = ?"), {saleId});
    });
}

void SaleEngine::clearBalance(const QString& businessId,
                              const std::vector<PaymentSplitDraft>& payments,
                              const QString& saleId) {
    session_.transaction([&] {
        const Sale sale = saleOfBusiness(saleId, businessId, QStringLiteral("Sale not found"));
        // An open order is paid when it is closed, and a refunded sale owes nothing for
        // goods that came back: settling either would count money that is not owed.
        if (sale.orderStatus() == QLatin1String("open")) {
            throw StateError(QStringLiteral("Open orders are paid when they are closed"));
        }
        if (sale.refundedAt()) {
            throw StateError(QStringLiteral("Refunded sales cannot be settled"));
        }
        const int64_t balance = toMinorUnits(sale.balanceAmount());
        // Nothing owed: nothing to write, whatever the payments say.
        if (balance == 0) return;
        if (payments.empty()) {
            throw ArgumentError(QStringLiteral("At least one payment allocation is required"));
        }
        checkSettlingSize(payments);
        const int64_t sum = paymentMinorUnits(payments);
        if (sum != balance) {
            throw ArgumentError(QStringLiteral("Payment total (%1) must equal balance (%2)")
                                    .arg(QString::number(fromMinorUnits(sum), 'f', 2),
                                         QString::number(sale.balanceAmount(), 'f', 2)));
        }

        std::vector<PaymentSplitDraft> stored;
        int64_t storedMinor = 0;
        for (size_t i = 0; i < payments.size(); ++i) {
            const bool last = i + 1 == payments.size();
            // The last payment takes what is left, so the new splits add up to the
            // balance to the cent.
            const int64_t amount = last ? balance - storedMinor : toMinorUnits(payments[i].amount);
            if (amount < 1) {
                throw ArgumentError(QStringLiteral("Payment amounts must be greater than zero"));
            }
            storedMinor += amount;
            stored.push_back({payments[i].methodName, fromMinorUnits(amount)});
        }
        insertSettlingPayments(saleId, stored, balance_settlings::SettlingKind::balance);
        SalesCompanion::Fields settled;
        settled.paidAmount = sale.finalAmount();
        settled.balanceAmount = 0.0;
        settled.paymentStatus = QStringLiteral("paid");
        session_.update(SalesCompanion(settled), QStringLiteral("id = ?"), {saleId});
        // What a closing set aside on another till left owing: the sale is made from its
        // payments kept, as every device makes it.
        balance_settlings::agreeWithKeptPayments(session_, saleId);
    });
}

void SaleEngine::checkSettlingSize(const std::vector<PaymentSplitDraft>& payments) {
    if (payments.size() > size_t(balance_settlings::kMostPayments)) {
        throw ArgumentError(QStringLiteral("At most %1 payments can be taken at once")
                                .arg(balance_settlings::kMostPayments));
    }
}

void SaleEngine::insertSettlingPayments(const QString& saleId,
                                        const std::vector<PaymentSplitDraft>& payments,
                                        balance_settlings::SettlingKind kind) {
    const balance_settlings::Settling settling = balance_settlings::newSettling(now(), kind);
    for (size_t i = 0; i < payments.size(); ++i) {
        SalePaymentSplitsCompanion::InsertFields withId;
        withId.id = balance_settlings::paymentId(settling, int(i));
        session_.insert(
            SalePaymentSplitsCompanion::insert({.saleId = saleId,
                                                .methodName = payments[i].methodName.trimmed(),
                                                .amount = payments[i].amount},
                                               withId));
    }
}
