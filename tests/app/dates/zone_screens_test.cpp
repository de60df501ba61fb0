#include <QAbstractButton>

#include "../dashboard/dashboard_fixture.h"
#include "core/utils/local_day.h"
#include "features/dashboard/presentation/business_reports_screen.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/expenses/presentation/expenses_list_screen.h"
#include "features/inventory/presentation/stock_adjustment_history_screen.h"
#include "features/inventory/presentation/stock_history_widgets.h"
#include "features/sales/presentation/history/sales_list_screen.h"
#include "features/sales/presentation/reports/report_rows_view.h"
#include "features/sales/presentation/tax_report/tax_service_report_screen.h"
#include "features/sales/presentation/transactions/transactions_list_screen.h"
#include "shared/app_error_panel.h"
#include "shared/pill_chip.h"
#include "support/test_clock.h"

// The screens with a "today" under the zone CTest sets in TZ, on a day that zone's clocks move
// (or an ordinary day for the zones that never move them): rows stamped in the first and the
// last minute of the day are listed, rows a second outside are not, and no screen shows an
// error.

namespace {

QDate dayOfTheZone() {
    const QByteArray zone = qgetenv("TZ");
    if (zone == "Asia/Beirut") return QDate(2026, 10, 24);   // 23:00 to 23:59 twice
    if (zone == "America/Havana") return QDate(2026, 3, 8);  // no midnight: 01:00 first
    return QDate(2026, 3, 8);
}

class ZoneScreensTest : public DashboardFixture {
protected:
    ZoneScreensTest() {
        clock = testClock;
        databaseUsesClock = true;
    }
    void SetUp() override {
        DashboardFixture::SetUp();
        addBusiness();
        signIn(addStaff("Amina", StaffRole::admin));
        tea = addProduct("Tea", 250, 100, 30);
        for (const QDateTime& at : stamps()) {
            addSale(at, {{tea, 1, 250}}, {{"Cash", 250}});
            addExpense("Rent", 1000, at);
            addAdjustment(tea, 1, "purchase", at);
        }
        announce();
    }
    // The day's first and last minutes, then a second before and a second after the day.
    std::vector<QDateTime> stamps() const {
        const QDateTime start = startOfLocalDay(day);
        const QDateTime end = endOfLocalDay(day);
        return {start,           start.addSecs(59), end.addSecs(-60),
                end.addSecs(-1), start.addSecs(-1), end};
    }
    template <class S>
    void expectNoError(S* screen) {
        for (AppErrorPanel* panel : screen->template findChildren<AppErrorPanel*>())
            EXPECT_FALSE(panel->isVisibleTo(screen));
    }
    static bool waitFor(const std::function<bool()>& condition) {
        return pumpUntil(condition, 60'000);
    }

    const QDate day = dayOfTheZone();
    // Half a minute into the day.
    std::shared_ptr<TestClock> testClock =
        std::make_shared<TestClock>(startOfLocalDay(day).addSecs(30));
    QString tea;
};

TEST_F(ZoneScreensTest, TheSalesHistoryListsTheDaysFirstAndLastMinutes) {
    auto* screen = mount(new SalesListScreen(*container));
    ASSERT_TRUE(waitFor([screen] { return !screen->isLoading(); }));
    settle();
    EXPECT_EQ(screen->view().shownSales.size(), 4u);
    for (const SaleEntity& sale : screen->view().shownSales)
        EXPECT_EQ(localDateOf(sale.createdAt), day);
    expectNoError(screen);
}

TEST_F(ZoneScreensTest, TheTransactionsAndTheTaxReportListTheDaysFirstAndLastMinutes) {
    auto* transactions = mount(new TransactionsListScreen(*container));
    ASSERT_TRUE(waitFor([transactions] { return !transactions->isLoading(); }));
    settle();
    EXPECT_EQ(transactions->rows()->rowCount(), 4);
    expectNoError(transactions);

    auto* tax = mount(new TaxServiceReportScreen(*container));
    ASSERT_TRUE(waitFor([tax] { return !tax->isLoading(); }));
    settle();
    EXPECT_EQ(tax->rows()->rowCount(), 4);
    expectNoError(tax);
}

TEST_F(ZoneScreensTest, TheDashboardCountsTheDaysFirstAndLastMinutes) {
    auto* screen = mount(new DashboardScreen(*container, DashboardDestinations{}));
    ASSERT_TRUE(waitFor([screen] { return screen->statGrid()->card(0)->valueText() == "4"; }));
    EXPECT_EQ(screen->statGrid()->card(1)->valueText(), "$10.00");
    expectNoError(screen);
}

TEST_F(ZoneScreensTest, TheBusinessReportsCountTheDaysFirstAndLastMinutes) {
    auto* screen = mount(new BusinessReportsScreen(*container));
    ASSERT_TRUE(waitFor([screen] { return !screen->isLoading(); }));
    screen->choosePeriod(ReportPeriodChoice::today);
    ASSERT_TRUE(waitFor([screen] { return !screen->isLoading() && screen->bundle(); }));
    EXPECT_EQ(screen->bundle()->salesCount, 4);
    EXPECT_DOUBLE_EQ(screen->bundle()->expensesTotal, 40.0);
    // Seven days hold the day and the second before it, never the second after.
    screen->choosePeriod(ReportPeriodChoice::week);
    ASSERT_TRUE(waitFor([screen] {
        return !screen->isLoading() && screen->bundle() && screen->bundle()->salesCount != 4;
    }));
    EXPECT_EQ(screen->bundle()->salesCount, 5);
    expectNoError(screen);
}

TEST_F(ZoneScreensTest, TheStockHistoryTodayListsTheDaysFirstAndLastMinutes) {
    auto* screen = mount(new StockAdjustmentHistoryScreen(*container));
    ASSERT_TRUE(waitFor([screen] { return screen->list()->cards().size() == 4; }));
    settle();
    EXPECT_EQ(screen->list()->cards().size(), 4);
    expectNoError(screen);
}

TEST_F(ZoneScreensTest, TheExpensesTodayListsTheDaysFirstAndLastMinutes) {
    auto* screen = mount(new ExpensesListScreen(*container));
    ASSERT_TRUE(waitFor([screen] { return !screen->cards().isEmpty(); }));
    screen->periodChips()[0]->click();  // today: from the day's start, no upper bound
    settle();
    EXPECT_EQ(screen->cards().size(), 5);
    expectNoError(screen);
}

// Left open over midnight: "Today" moves on to the new day without any new movement.
class StockHistoryOverMidnightTest : public ZoneScreensTest {
protected:
    StockHistoryOverMidnightTest() { testClock->set(endOfLocalDay(day).addSecs(-2)); }
};

TEST_F(StockHistoryOverMidnightTest, TodayMovesOnAtTheNextDay) {
    auto* screen = mount(new StockAdjustmentHistoryScreen(*container));
    ASSERT_TRUE(waitFor([screen] { return screen->list()->cards().size() == 4; }));
    testClock->set(endOfLocalDay(day).addSecs(30));
    // Only the movement a second after the day is today's now.
    EXPECT_TRUE(waitFor([screen] { return screen->list()->cards().size() == 1; }));
    expectNoError(screen);
}

}  // namespace
