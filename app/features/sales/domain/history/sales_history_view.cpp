/*
 * Narrows the loaded sales by the search text, totals what is left and builds the timeline. The
 * steps depend on their order: the totals read the shown lists, and the timeline stores indexes
 * into them, so neither list may be reordered or shortened after the entries are pushed.
 * expensesInPeriod works separately and applies the period to an expense list.
 */
#include "features/sales/domain/history/sales_history_view.h"

#include <algorithm>

SalesHistoryView buildSalesHistoryView(const std::vector<SaleEntity>& sales,
                                       const std::vector<ExpenseEntity>& expenses,
                                       const QString& search) {
    SalesHistoryView view;
    // Trimming first makes a search of spaces alone count as none.
    const QString query = search.trimmed().toLower();
    if (query.isEmpty()) {
        view.shownSales = sales;
        view.shownExpenses = expenses;
    } else {
        // The expenses stay out while a search runs, as shownExpenses is not filled here;
        // expensesTotal is then 0 and the timeline holds sales alone.
        for (const SaleEntity& sale : sales) {
            if (sale.saleNumber.toLower().contains(query)) view.shownSales.push_back(sale);
        }
    }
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
    // Sales go in before expenses, and the stable sort below keeps that order for equal times, so
    // a sale precedes an expense of the same moment.
    for (size_t i = 0; i < view.shownSales.size(); ++i) view.timeline.push_back({true, i});
    for (size_t i = 0; i < view.shownExpenses.size(); ++i) view.timeline.push_back({false, i});
    // The sales come newest first already; only expenses need merging in.
    if (!view.shownExpenses.empty()) {
        const auto time = [&view](const SalesTimelineEntry& entry) -> const QDateTime& {
            return entry.isSale ? view.shownSales[entry.index].createdAt
                                : view.shownExpenses[entry.index].expenseDate;
        };
        std::stable_sort(view.timeline.begin(), view.timeline.end(),
                         [&time](const SalesTimelineEntry& a, const SalesTimelineEntry& b) {
                             return time(a) > time(b);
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
