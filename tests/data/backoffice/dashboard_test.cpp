/*
 * Checks the live dashboard figures that watchStats emits against rows picked to sit on each
 * boundary. Rows go in through addSale and addProduct, whose typed inserts reach the watcher, and
 * settle lets pending values arrive before stats.last() is read. The single test runs in order
 * from an empty business to a mixed batch and then to a silent raw update followed by an announced
 * insert, so the later counts build on the earlier rows.
 */
#include <gtest/gtest.h>

#include "core/database/schema/companions/products_companion.h"
#include "core/database/schema/companions/sales_companion.h"
#include "features/dashboard/data/repositories/dashboard_repository_impl.h"
#include "support/backoffice_fixture.h"

namespace {

// Noon lies far from both ends of the day, so the sales at 00:00:00 and 23:59:59 test the day's
// edges and not the moment of the run.
const QDateTime kNow(QDate(2024, 5, 1), QTime(12, 0));

// The defaults describe a paid, closed sale of b1 that was not refunded. Test rows fill the fields
// by position, so a new field belongs at the end; put in earlier, it would shift the values of the
// existing rows.
struct SaleSeed {
    QString id;
    QDateTime createdAt;
    double finalAmount;
    QString paymentStatus = QStringLiteral("paid");
    double balance = 0;
    bool refunded = false;
    QString orderStatus = QStringLiteral("closed");
    QString business = QStringLiteral("b1");
};

// A typed insert, so the dashboard hears of it as it would of a completed sale.
void addSale(TestDb& t, const SaleSeed& seed) {
    await(t.db->run([seed](DbSession& s) {
        SalesCompanion::InsertFields extra;
        extra.id = seed.id;
        extra.paymentStatus = seed.paymentStatus;
        extra.balanceAmount = seed.balance;
        extra.orderStatus = seed.orderStatus;
        if (seed.refunded) extra.refundedAt = std::optional<QDateTime>(seed.createdAt);
        // Counting and inserting happen in the same run: the first sale gets 1, the second 2. The
        // numbers stay distinct only while no sale is deleted.
        const int64_t sequence = s.selectInt("SELECT COUNT(*) FROM sales") + 1;
        s.insert(SalesCompanion::insert({.businessId = seed.business,
                                         .totalAmount = seed.finalAmount,
                                         .finalAmount = seed.finalAmount,
                                         .paymentMethod = "Cash",
                                         .createdAt = seed.createdAt,
                                         .deviceId = "d",
                                         .deviceCode = "T1",
                                         .deviceSequence = sequence,
                                         .saleNumber = seed.id},
                                        extra));
    }));
}

void addProduct(TestDb& t, const QString& id, int64_t stock, bool tracks = true,
                bool service = false) {
    await(t.db->run([=](DbSession& s) {
        ProductsCompanion::InsertFields extra;
        extra.id = id;
        extra.stockQty = stock;
        extra.tracksStock = tracks;
        extra.isService = service;
        s.insert(ProductsCompanion::insert(
            {.businessId = "b1", .name = id, .price = 1.0, .createdAt = kNow, .updatedAt = kNow},
            extra));
    }));
}

}  // namespace

TEST(Dashboard, FiguresFollowProductsAndClosedSales) {
    TestDb t;
    t.clock->set(kNow);
    DashboardRepositoryImpl repo(t.db);
    Recorder<DashboardStats> stats;
    stats.follow(repo.watchStats("b1"));
    settle(*t.db);
    ASSERT_EQ(stats.values.size(), 1u) << "one value once both lists are in";
    EXPECT_EQ(stats.last().todaySalesCount, 0);
    EXPECT_EQ(stats.last().todaySalesTotal, 0.0);
    EXPECT_EQ(stats.last().productCount, 0);
    EXPECT_EQ(stats.last().lowStockCount, 0);
    EXPECT_EQ(stats.last().outstandingBalance, 0.0);

    const QDate today = kNow.date();
    addSale(t, {"morning", QDateTime(today, QTime(0, 0)), 10.10});
    addSale(t, {"late", QDateTime(today, QTime(23, 59, 59)), 0.20, "partial", 5.25});
    addSale(t, {"refunded", QDateTime(today, QTime(9, 0)), 3.00, "unpaid", 3.00, true});
    addSale(t, {"yesterday", QDateTime(today.addDays(-1), QTime(23, 59, 59)), 7, "unpaid", 7});
    addSale(t, {"tomorrow", QDateTime(today.addDays(1), QTime(0, 0)), 9});
    addSale(t, {"open", QDateTime(today, QTime(10, 0)), 50, "unpaid", 50, false, "open"});
    addSale(t,
            {"elsewhere", QDateTime(today, QTime(10, 0)), 80, "unpaid", 80, false, "closed", "b2"});
    addProduct(t, "five", 5);
    addProduct(t, "six", 6);
    addProduct(t, "negative", -2);
    addProduct(t, "untracked", 0, false);
    addProduct(t, "service", 0, true, true);
    settle(*t.db);

    const DashboardStats& s = stats.last();
    EXPECT_EQ(s.todaySalesCount, 3) << "midnight to 23:59:59, refunded included, open orders not";
    // The sum is 13.30. The part-paid sale adds its whole final amount, whatever is still owed,
    // and the refund takes nothing off.
    EXPECT_DOUBLE_EQ(s.todaySalesTotal, 10.10 + 0.20 + 3.00);
    EXPECT_EQ(s.productCount, 5);
    EXPECT_EQ(s.lowStockCount, 2) << "5 and -2; not 6, untracked or services";
    EXPECT_DOUBLE_EQ(s.outstandingBalance, 5.25 + 7) << "any day, never refunded or open";

    const size_t before = stats.values.size();
    // The new stock reaches the figures only when the next typed insert wakes the watcher. Then
    // five, negative, six and seven are low, which makes 4; a result of 3 would mean that the
    // insert was added to remembered figures.
    t.exec("UPDATE products SET stock_qty = 1 WHERE id = 'six'");  // raw: not announced
    addProduct(t, "seven", 1);
    settle(*t.db);
    EXPECT_GT(stats.values.size(), before);
    EXPECT_EQ(stats.last().lowStockCount, 4) << "recomputed from fresh lists";
}
