/*
 * Moves the fixture's clock back by a day between sales and checks two separate things. The
 * device's sequence numbers must keep rising by one, and the lists by day must follow the stamp a
 * sale got, not the order of selling. The period bounds are worked out from the clock too, so the
 * order of the set() and sell() calls matters.
 */
#include <gtest/gtest.h>

#include "../sales/sales_fixture.h"
#include "core/utils/local_day.h"
#include "features/sales/data/repositories/sales_repository_impl.h"
#include "features/sales/domain/history/history_period.h"

// A device whose clock was a day ahead and is then corrected: the next sale is stamped earlier
// than the one before it.

namespace {

class ClockSetBackTest : public SalesFixture {
protected:
    std::vector<SaleEntity> listed(const QDate& day) {
        // The same day as both ends makes a period of that one day.
        const HistoryPeriodBounds bounds =
            historyPeriodBounds(HistoryPeriod::custom, HistoryDateRange{day, day}, clock->now());
        SaleListFilter filter;
        filter.from = bounds.from;
        filter.to = bounds.to;
        return await(SalesRepositoryImpl(*db, false).listSalesFiltered(business, filter));
    }
};

TEST_F(ClockSetBackTest, SaleNumbersGoOnAndEachSaleStaysUnderItsStampedDay) {
    const QString tea = addProduct();
    const QDate ahead(2026, 3, 9), corrected(2026, 3, 8);
    clock->set(QDateTime(ahead, QTime(10, 0)));
    const QString first = sell({{tea, 1, 2.5}}, 2.5);
    clock->set(QDateTime(corrected, QTime(10, 0)));
    const QString second = sell({{tea, 1, 2.5}}, 2.5);
    const QString third = sell({{tea, 1, 2.5}}, 2.5);

    // Compared with the sale before, not with fixed numbers, so the sequence may start anywhere.
    EXPECT_EQ(sale(first).deviceSequence() + 1, sale(second).deviceSequence());
    EXPECT_EQ(sale(second).deviceSequence() + 1, sale(third).deviceSequence());
    EXPECT_NE(sale(first).saleNumber(), sale(second).saleNumber());
    EXPECT_NE(sale(second).saleNumber(), sale(third).saleNumber());

    const std::vector<SaleEntity> onTheDayAhead = listed(ahead);
    ASSERT_EQ(onTheDayAhead.size(), 1u);
    EXPECT_EQ(onTheDayAhead[0].id, first);
    EXPECT_EQ(localDateOf(onTheDayAhead[0].createdAt), ahead);
    EXPECT_EQ(listed(corrected).size(), 2u);
    // "Today" by the corrected clock holds the two sales made since.
    const HistoryPeriodBounds today = historyPeriodBounds(HistoryPeriod::today, {}, clock->now());
    SaleListFilter filter;
    filter.from = today.from;
    filter.to = today.to;
    EXPECT_EQ(await(SalesRepositoryImpl(*db, false).listSalesFiltered(business, filter)).size(),
              2u);
}

}  // namespace
