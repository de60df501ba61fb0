#include "features/sales/domain/history/sales_history_view.h"

#include <algorithm>

SalesHistoryView buildSalesHistoryView(const std::vector<SaleEntity>& sales,
                                       const std::vector<ExpenseEntity>& expenses,
                                       const QString& search) {
    SalesHistoryView view;
    const QString query = search.trimmed().toLower();
    for (const SaleEntity& sale : sales) {
        if (query.isEmpty() || sale.saleNumber.toLower().contains(query)) {
            view.shownSales.push_back(sale);
        }
    }
    if (query.isEmpty()) view.shownExpenses = expenses;
    for (const SaleEntity& sale : view.shownSales) {
        ++view.totals.receiptCount;
        if (sale.refundedAt) {
            ++view.totals.refundedCount;
            view.totals.refundedTotal += sale.finalAmount;
        } else {
            view.totals.netSales += sale.finalAmount;
        }
    }
    for (const ExpenseEntity& expense : view.shownExpenses) {
        view.totals.expensesTotal += expense.amount;
    }
    view.timeline.reserve(view.shownSales.size() + view.shownExpenses.size());
    for (const SaleEntity& sale : view.shownSales) view.timeline.push_back({sale, std::nullopt});
    for (const ExpenseEntity& expense : view.shownExpenses) {
        view.timeline.push_back({std::nullopt, expense});
    }
    // The sales come newest first already; only expenses need merging in.
    if (!view.shownExpenses.empty()) {
        std::stable_sort(view.timeline.begin(), view.timeline.end(),
                         [](const SalesTimelineEntry& a, const SalesTimelineEntry& b) {
                             return a.time() > b.time();
                         });
    }
    return view;
}

std::vector<ExpenseEntity> expensesInPeriod(const std::vector<ExpenseEntity>& expenses,
                                            const SaleListFilter& filter) {
    std::vector<ExpenseEntity> kept;
    for (const ExpenseEntity& expense : expenses) {
        if (filter.from && expense.expenseDate < *filter.from) continue;
        if (filter.to && !(expense.expenseDate < *filter.to)) continue;
        kept.push_back(expense);
    }
    return kept;
}

QString countWithNoun(int count, const QString& noun) {
    return QString::number(count) + QLatin1Char(' ') + noun +
           (count == 1 ? QString() : QStringLiteral("s"));
}
