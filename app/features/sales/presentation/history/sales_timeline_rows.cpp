/*
 * Turns a SalesHistoryView into the rows of the timeline model, in the order of the view's
 * timeline. One RowTexts lives for the length of a build and keeps each money and payment method
 * text it makes, so equal amounts and methods are formatted once. Each timeline entry points by
 * index into the shown sales or the shown expenses, and timelineRow copies what the card needs.
 * The rows hold finished texts, so another language or currency needs a new build.
 */
#include "features/sales/presentation/history/sales_timeline_rows.h"

#include <QHash>
#include <bit>
#include <cstdint>

#include "core/utils/money_format.h"
#include "features/payments/domain/payment_method_name.h"
#include "features/sales/presentation/history/card_dates.h"
#include "l10n/app_localizations.h"

namespace {

// Texts of one build, each made once.
class RowTexts {
public:
    RowTexts(const AppLocalizations& texts, const QString& currency)
        : texts_(texts),
          money_(currency),
          unknown_(texts.unknown()),
          refunded_(texts.refunded()),
          partial_(texts.partial()),
          unpaid_(texts.unpaid()) {}

    // The result refers into the hash, where a later insert may move it, so callers copy it before
    // they ask for another amount.
    const QString& money(double amount) {
        // By the amount's bits: 0.0 and -0.0 are equal but show apart ("-$0.00").
        const quint64 key = std::bit_cast<quint64>(amount);
        auto found = amounts_.constFind(key);
        if (found == amounts_.constEnd()) found = amounts_.insert(key, money_.format(amount));
        return found.value();
    }
    // Keyed by the stored name, not the shown one, so the catalogue is asked once for each stored
    // name.
    const QString& method(const QString& stored) {
        auto found = methods_.constFind(stored);
        if (found == methods_.constEnd())
            found = methods_.insert(stored, localizedPaymentMethodName(texts_, stored));
        return found.value();
    }
    QString date(const QDateTime& at) { return dates_(at); }

    const QString& unknown() const { return unknown_; }
    const QString& refunded() const { return refunded_; }
    const QString& partial() const { return partial_; }
    const QString& unpaid() const { return unpaid_; }

private:
    // Held by reference, so the catalogue must outlive the build.
    const AppLocalizations& texts_;
    MoneyFormatter money_;
    QHash<quint64, QString> amounts_;
    QHash<QString, QString> methods_;
    CardDates dates_;
    QString unknown_;
    QString refunded_;
    QString partial_;
    QString unpaid_;
};

// A card of the timeline: a sale (refunded or still owed, or not) or an expense.
SalesTimelineModel::Row timelineRow(const SalesHistoryView& view, const SalesTimelineEntry& entry,
                                    RowTexts& texts, const std::map<QString, QString>& names) {
    SalesTimelineModel::Row row;
    if (entry.isSale) {
        // The index is not checked here: it must lie within shownSales for a sale and within
        // shownExpenses for an expense.
        const SaleEntity& sale = view.shownSales[entry.index];
        row.title = QStringLiteral("Sale #") + sale.saleNumber;
        row.amount = texts.money(sale.finalAmount);
        row.date = texts.date(sale.createdAt);
        row.tags << texts.method(sale.paymentMethod);
        // A sale without a user gets no staff tag, while a user id absent from the names is tagged
        // as unknown.
        if (sale.userId) {
            auto it = names.find(*sale.userId);
            row.tags << (it != names.end() ? it->second : texts.unknown());
        }
        row.saleId = sale.id;
        // A refund wins over a debt: a refunded credit sale that was never paid shows the refunded
        // badge and carries no status.
        if (sale.refundedAt) {
            row.kind = QStringLiteral("refunded");
            row.badge = texts.refunded();
        } else {
            row.kind = QStringLiteral("sale");
            if (sale.saleType == SaleType::credit &&
                sale.paymentStatus != SalePaymentStatus::paid) {
                row.status = sale.paymentStatus;
                row.badge = sale.paymentStatus == SalePaymentStatus::partial ? texts.partial()
                                                                             : texts.unpaid();
            }
        }
        return row;
    }
    const ExpenseEntity& expense = view.shownExpenses[entry.index];
    row.kind = QStringLiteral("expense");
    row.title = expense.category;
    // The sign is put before the kept text, so an expense of 40 and a sale of 40 share one
    // formatted amount.
    row.amount = QStringLiteral("-") + texts.money(expense.amount);
    row.date = texts.date(expense.expenseDate);
    if (expense.paymentMethod) row.tags << texts.method(*expense.paymentMethod);
    // Also false when there are no tags at all, so a reader must still check that a first tag
    // exists.
    row.firstTagIsMethod = expense.paymentMethod.has_value();
    if (expense.note && !expense.note->isEmpty()) row.tags << *expense.note;
    row.expense = expense;
    return row;
}

}  // namespace

std::vector<SalesTimelineModel::Row> salesTimelineRows(
    const SalesHistoryView& view, const AppLocalizations& texts, const QString& currency,
    const std::map<QString, QString>& staffNames) {
    RowTexts rowTexts(texts, currency);
    std::vector<SalesTimelineModel::Row> rows;
    rows.reserve(view.timeline.size());
    for (const SalesTimelineEntry& entry : view.timeline)
        rows.push_back(timelineRow(view, entry, rowTexts, staffNames));
    return rows;
}
