#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "features/expenses/domain/entities/expense_entity.h"
#include "features/sales/domain/entities/sale_entity.h"
#include "features/sales/domain/sale_list_filter.h"

// One row of the history timeline: a sale or an expense of its view, by its place in the
// view's shownSales or shownExpenses; a place, not a copy, since a month of a busy shop is
// thousands of sales, and not a pointer, so a copy of the view stays whole.
struct SalesTimelineEntry {
    bool isSale = true;
    size_t index = 0;
};

struct SalesHistoryTotals {
    double netSales = 0;
    double refundedTotal = 0;
    int refundedCount = 0;
    int receiptCount = 0;
    double expensesTotal = 0;
};

// What the history shows for one build: the loaded rows narrowed by the search, the totals
// and the merged timeline, newest first. Computed in memory; searching never reloads.
struct SalesHistoryView {
    std::vector<SaleEntity> shownSales;
    std::vector<ExpenseEntity> shownExpenses;
    SalesHistoryTotals totals;
    std::vector<SalesTimelineEntry> timeline;
};

SalesHistoryView buildSalesHistoryView(const std::vector<SaleEntity>& sales,
                                       const std::vector<ExpenseEntity>& expenses,
                                       const QString& search);

// The expenses whose date lies in [from, to); a missing bound does not limit.
std::vector<ExpenseEntity> expensesInPeriod(const std::vector<ExpenseEntity>& expenses,
                                            const SaleListFilter& filter);

// "1 receipt", "0 receipts", "12 receipts"; the same for " sale".
QString countWithNoun(int count, const QString& noun);
