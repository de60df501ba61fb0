/*
 * Checks buildSalesHistoryView() on fixed rows, with no database or widget. The helpers place
 * sales and expenses in minutes after one noon, and timelineOf() turns the merged entries back
 * into names, so a whole order is compared as one string.
 */
#include "features/sales/domain/history/sales_history_view.h"

#include <gtest/gtest.h>

// The history's view of its loaded rows: the timeline merges the expenses into the sales by
// time, newest first, and stays whole when the view is copied.
namespace {

const QDateTime kNoon(QDate(2026, 3, 4), QTime(12, 0));

SaleEntity sale(const QString& number, int minutes, double amount, bool refunded = false) {
    SaleEntity s;
    s.id = QStringLiteral("id-") + number;
    s.saleNumber = number;
    s.finalAmount = amount;
    s.createdAt = kNoon.addSecs(60 * minutes);
    if (refunded) s.refundedAt = s.createdAt.addSecs(60);
    return s;
}

ExpenseEntity expense(const QString& category, int minutes, double amount) {
    ExpenseEntity e;
    e.category = category;
    e.amount = amount;
    e.expenseDate = kNoon.addSecs(60 * minutes);
    return e;
}

// An entry holds only an index, into shownSales or shownExpenses as isSale says, so it has to be
// read with its own view's lists.
QStringList timelineOf(const SalesHistoryView& view) {
    QStringList names;
    for (const SalesTimelineEntry& entry : view.timeline) {
        names << (entry.isSale ? view.shownSales[entry.index].saleNumber
                               : view.shownExpenses[entry.index].category);
    }
    return names;
}

// Sales newest first, as the list reads them.
const std::vector<SaleEntity> kSales = {sale("S3", 30, 5), sale("S2", 20, 7, true),
                                        sale("S1", 10, 11)};
// Given out of time order on purpose (25, 0, 20), and Tea shares minute 20 with S2 to make the
// tie.
const std::vector<ExpenseEntity> kExpenses = {expense("Rent", 25, 2), expense("Ice", 0, 1),
                                              expense("Tea", 20, 3)};

TEST(SalesHistoryView, TheTimelineMergesExpensesByTimeNewestFirstSalesFirstAtATie) {
    const SalesHistoryView view = buildSalesHistoryView(kSales, kExpenses, QString());
    EXPECT_EQ(timelineOf(view).join(','), QStringLiteral("S3,Rent,S2,Tea,S1,Ice"));
    EXPECT_EQ(view.totals.receiptCount, 3);
    // Net sales are 5 + 11; the refunded 7 is totalled apart, though S2 still counts as a receipt.
    EXPECT_EQ(view.totals.netSales, 16);
    EXPECT_EQ(view.totals.refundedCount, 1);
    EXPECT_EQ(view.totals.refundedTotal, 7);
    EXPECT_EQ(view.totals.expensesTotal, 6);
}

TEST(SalesHistoryView, ASearchNarrowsTheSalesAndLeavesTheExpensesOut) {
    // The spaces and the small letter show that the search is trimmed and ignores case.
    const SalesHistoryView view = buildSalesHistoryView(kSales, kExpenses, QStringLiteral(" s2 "));
    EXPECT_EQ(timelineOf(view).join(','), QStringLiteral("S2"));
    EXPECT_TRUE(view.shownExpenses.empty());
    EXPECT_EQ(view.totals.expensesTotal, 0);
}

TEST(SalesHistoryView, ACopyKeepsItsTimelineWhole) {
    // The source view is destroyed before the copy is read, so entries that pointed into its lists
    // would dangle.
    SalesHistoryView copy;
    {
        const SalesHistoryView view = buildSalesHistoryView(kSales, kExpenses, QString());
        copy = view;
    }
    EXPECT_EQ(timelineOf(copy).join(','), QStringLiteral("S3,Rent,S2,Tea,S1,Ice"));
}

}  // namespace
