/*
 * Checks the dashboard's figures against hand-worked numbers and against a slower count over the
 * rows themselves. Tests write sales and products straight into the database, then figures() runs
 * the query under test and reference() runs byEveryRow() on the same data. Both take the business
 * and the time from the fixture, so they look at the same day. Sales are placed relative to that
 * day's midnight, and a second business holds rows that must not be counted.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../sales/sales_fixture.h"
#include "core/database/daos/product_dao.h"
#include "features/dashboard/data/repositories/dashboard_stats_query.h"

namespace {

// One sale to insert, with amounts in minor units (1010 is 10.10). The label only explains the row
// in the test's table and is not stored.
struct SaleRow {
    const char* label;
    int64_t secondsFromMidnight;  // of the fixture's day
    int64_t finalMinor;
    int64_t balanceMinor;
    const char* paymentStatus;
    const char* orderStatus;
    bool refunded;
    bool otherBusiness;
};

// One product to insert. The two flags and the stock decide whether it counts as low on stock.
struct ProductRow {
    int64_t stock;
    bool tracksStock;
    bool isService;
    bool otherBusiness;
};

// The figures by their definition, over the rows themselves.
DashboardStats byEveryRow(DbSession& s, const QString& business, const QDateTime& now) {
    const QDateTime start(now.date(), QTime(0, 0));
    const QDateTime end = start.addSecs(86400);
    DashboardStats st;
    for (const Sale& sale : SaleQueries(s).closedSalesForBusiness(business)) {
        // The day includes its first second and excludes its end: second 86399 counts, second
        // 86400 belongs to tomorrow.
        if (sale.createdAt() >= start && sale.createdAt() < end) {
            st.todaySalesTotal += sale.finalAmount();
            ++st.todaySalesCount;
        }
        // What is owed is not limited to today, and a refund cancels it. The same refund does not
        // take the sale out of today's total above.
        if (!sale.refundedAt() &&
            (sale.paymentStatus() == "partial" || sale.paymentStatus() == "unpaid")) {
            st.outstandingBalance += sale.balanceAmount();
        }
    }
    const auto products = ProductDao::listByBusiness(s, business);
    st.productCount = int64_t(products.size());
    for (const Product& p : products) {
        // Five is still low, and so is a negative stock. Services and products without stock
        // tracking are in the product count but never in this one.
        if (p.tracksStock() && !p.isService() && p.stockQty() <= 5) ++st.lowStockCount;
    }
    return st;
}

// Rounds to whole cents, so a sum of doubles such as 0.9999999999999999 compares equal to 1.0.
int64_t cents(double major) { return std::llround(major * 100); }

class DashboardStatsTest : public SalesFixture {
protected:
    void SetUp() override {
        SalesFixture::SetUp();
        otherBusiness = addBusiness();
    }
    void addSale(const SaleRow& row) {
        // Serves as id, device sequence and sale number, which keeps these distinct between the
        // rows of a test.
        ++sequence;
        // Taken from the fixture's clock, the one figures() and reference() read, so the rows do
        // not depend on the day the test runs.
        const int64_t midnight = QDateTime(clock->now().date(), QTime(0, 0)).toSecsSinceEpoch();
        exec(
            "INSERT INTO sales (id, business_id, total_amount, final_amount, payment_method, "
            "created_at, device_id, device_code, device_sequence, sale_number, refunded_at, "
            "balance_amount, payment_status, order_status) "
            "VALUES (?, ?, ?, ?, 'Cash', ?, 'd1', 'K7Q2', ?, ?, ?, ?, ?, ?)",
            {QString::number(sequence), row.otherBusiness ? otherBusiness : business,
             row.finalMinor, row.finalMinor, midnight + row.secondsFromMidnight, sequence,
             QString::number(sequence), row.refunded ? SqliteValue(midnight + 10) : SqliteValue(),
             row.balanceMinor, QString(row.paymentStatus), QString(row.orderStatus)});
    }
    void addProductRow(const ProductRow& row) {
        // Fields not set here keep the defaults of ProductSeed.
        ProductSeed product;
        product.stock = row.stock;
        product.tracksStock = row.tracksStock;
        product.isService = row.isService;
        addProduct(product, row.otherBusiness ? otherBusiness : business);
    }
    DashboardStats figures() {
        // The job gets its own copies of the business id and of the time, which is read before the
        // job is handed over.
        return run([b = business, n = clock->now()](DbSession& s) {
            return queryDashboardStats(s, b, n);
        });
    }
    DashboardStats reference() {
        return run([b = business, n = clock->now()](DbSession& s) { return byEveryRow(s, b, n); });
    }

    QString otherBusiness;
    // Raised before use, so the first sale of a test is number 1.
    int64_t sequence = 0;
};

// Counts must match exactly, money to the cent, because the reference adds up major amounts and
// may carry a tiny rounding error.
void expectSame(const DashboardStats& a, const DashboardStats& b) {
    EXPECT_EQ(a.todaySalesCount, b.todaySalesCount);
    EXPECT_EQ(cents(a.todaySalesTotal), cents(b.todaySalesTotal));
    EXPECT_EQ(a.productCount, b.productCount);
    EXPECT_EQ(a.lowStockCount, b.lowStockCount);
    EXPECT_EQ(cents(a.outstandingBalance), cents(b.outstandingBalance));
}

}  // namespace

TEST_F(DashboardStatsTest, FiguresCountTheRowsTheyAreDefinedOn) {
    const std::vector<SaleRow> sales = {
        {"at midnight", 0, 1010, 0, "paid", "closed", false, false},
        {"last second of the day", 86399, 2020, 0, "paid", "closed", false, false},
        {"refunded today still counts today", 3600, 330, 0, "paid", "closed", true, false},
        {"yesterday, partly paid", -1, 5000, 1250, "partial", "closed", false, false},
        {"tomorrow, unpaid", 86400, 700, 700, "unpaid", "closed", false, false},
        {"refunded credit owes nothing", -86400, 900, 900, "unpaid", "closed", true, false},
        {"open order is not a sale yet", 7200, 4000, 4000, "unpaid", "open", false, false},
        {"another business", 3600, 8000, 8000, "partial", "closed", false, true},
    };
    for (const SaleRow& row : sales) addSale(row);
    // In order: at the limit, below zero, just above the limit, a service, an untracked product,
    // and one of the other business.
    for (const ProductRow& row : std::vector<ProductRow>{{5, true, false, false},
                                                         {-2, true, false, false},
                                                         {6, true, false, false},
                                                         {0, true, true, false},
                                                         {0, false, false, false},
                                                         {0, true, false, true}}) {
        addProductRow(row);
    }

    const DashboardStats st = figures();
    // The sales at midnight, in the last second, and the one refunded today.
    EXPECT_EQ(st.todaySalesCount, 3);
    // 10.10 + 20.20 + 3.30.
    EXPECT_EQ(st.todaySalesTotal, 33.60);
    // 12.50 from yesterday and 7.00 from tomorrow. The refunded, open and other business's sales
    // add nothing.
    EXPECT_EQ(st.outstandingBalance, 19.50);
    EXPECT_EQ(st.productCount, 5);
    // The stocks of 5 and -2.
    EXPECT_EQ(st.lowStockCount, 2);
    expectSame(st, reference());
}

// Amounts are summed in minor units: ten sales of 0.10 make exactly 1.00, where adding
// the major amounts one by one would not.
TEST_F(DashboardStatsTest, TotalsCarryNoRoundingError) {
    for (int i = 0; i < 10; ++i)
        addSale({"dime", 60 + i, 10, 10, "unpaid", "closed", false, false});
    const DashboardStats st = figures();
    // Compared exactly on purpose: a tolerance would hide the error this test looks for.
    EXPECT_EQ(st.todaySalesTotal, 1.0);
    EXPECT_EQ(st.outstandingBalance, 1.0);
    expectSame(st, reference());
}
