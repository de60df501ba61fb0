/*
 * Checks how the report bundle is worked out from the rows of a period: totals, rankings, local
 * time keys, payment methods, staff and stock. A test fills the shared inputs through addSale()
 * and addProduct() or directly, then build() turns them into sums and passes these to
 * buildReportBundle(). Sale ids run s1, s2 and so on in the order of the calls, and the tests use
 * them as keys for a sale's lines and payments. Names for missing products, categories and staff
 * come from the English texts. The last test covers the hour label on its own.
 */
#include "features/dashboard/domain/reports/report_bundle.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <cstdlib>
#include <ctime>

#include "l10n/app_localizations.h"
#include "support/report_per_line.h"

namespace {

// Local month and hour keys are read in a zone half an hour off UTC, so a key taken from
// UTC by mistake lands in another hour and, at a month's edge, in another month.
class ReportBundleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qputenv("TZ", "Asia/Kolkata");
        // The C library reads TZ again at this call. The zone is 5 hours 30 minutes ahead of UTC.
        tzset();
    }

    std::unique_ptr<AppLocalizations> texts = lookupAppLocalizations(QLocale(QStringLiteral("en")));
    // The rows of the period under test, new for each test because gtest builds a fixture object
    // per test.
    ReportInputs in;
    int next = 0;

    // A sale at a UTC time; its lines and payments are given separately.
    ReportSale& addSale(const QString& utc, double finalAmount,
                        std::optional<QString> userId = std::nullopt,
                        const QString& method = QStringLiteral("Cash")) {
        ReportSale sale;
        sale.id = QStringLiteral("s%1").arg(++next);
        sale.finalAmount = finalAmount;
        sale.paymentMethod = method;
        sale.createdAt = QDateTime::fromString(utc, Qt::ISODate);
        // The text names no zone, so it is parsed as local time. This keeps the clock reading and
        // declares it UTC; without it the sale would lie five and a half hours too early.
        sale.createdAt.setTimeSpec(Qt::UTC);
        sale.userId = userId;
        in.sales.push_back(sale);
        // The reference points into the vector and may no longer be valid after the next
        // addSale().
        return in.sales.back();
    }
    void addProduct(const QString& id, const QString& name, double cost, int64_t stock,
                    std::optional<QString> category = std::nullopt, bool tracks = true,
                    bool service = false) {
        // The struct takes the service flag before the tracking flag, the reverse of the
        // parameters above. Both are bool, so a swap would still compile.
        in.products.push_back({id, name, cost, stock, category, service, tracks});
    }
    // Through the sums the database would give for these rows.
    ReportBundle build() { return buildReportBundle(totalsOf(in), *texts); }
};

TEST_F(ReportBundleTest, EmptyPeriodKeepsStockAndExpenseFigures) {
    addProduct("p1", "Rice", 1, 3);
    in.expenses = {{"Rent", 40}, {"Power", 15.5}, {"Rent", 10}};
    in.adjustments = {{"p1", 5, "purchase"}};
    in.lowStockThreshold = 10;
    const ReportBundle b = build();
    EXPECT_EQ(b.salesCount, 0);
    EXPECT_DOUBLE_EQ(b.revenue, 0);
    EXPECT_DOUBLE_EQ(b.grossProfit, 0);
    EXPECT_DOUBLE_EQ(b.expensesTotal, 65.5);
    // No gross profit less 65.5 of expenses: a period without sales shows a loss.
    EXPECT_DOUBLE_EQ(b.netProfit, -65.5);
    EXPECT_TRUE(b.topProducts.empty());
    EXPECT_TRUE(b.monthlyTrends.empty());
    EXPECT_TRUE(b.peakHours.empty());
    EXPECT_TRUE(b.paymentMethods.empty());
    // The two Rent entries are merged, 40 + 10 = 50, and come before Power with 15.5.
    ASSERT_EQ(b.expenseCategories.size(), 2u);
    EXPECT_EQ(b.expenseCategories[0].category, "Rent");
    EXPECT_DOUBLE_EQ(b.expenseCategories[0].amount, 50);
    ASSERT_EQ(b.inventoryMovement.size(), 1u);
    ASSERT_EQ(b.lowStock.size(), 1u);
    EXPECT_EQ(b.lowStockThreshold, 10);
}

TEST_F(ReportBundleTest, TotalsProductsCategoriesAndFallbackNames) {
    addProduct("p1", "Rice", 2, 50, QString("c1"));
    // The product exists but its category does not, unlike the deleted product below, which has no
    // category to look up.
    addProduct("p2", "Beans", 1, 50, QString("gone"));
    in.categories = {{"c1", "Grains"}};
    addSale("2026-03-10T09:00:00", 30);
    addSale("2026-03-10T10:00:00", 12);
    // Lines: 4 x Rice for 20, 2 x Beans for 6, 1 x a deleted product for 4.
    in.itemsBySale["s1"] = {{"p1", 4, 20}, {"p2", 2, 6}};
    in.itemsBySale["s2"] = {{"deleted", 1, 4}};
    const ReportBundle b = build();
    EXPECT_EQ(b.salesCount, 2);
    // Revenue is the sales' final amounts, 30 + 12, and not the sum of the lines, which is only
    // 30.
    EXPECT_DOUBLE_EQ(b.revenue, 42);
    // Four Rice at 2 and two Beans at 1 make 10, which leaves 42 - 10 = 32 as gross profit.
    EXPECT_DOUBLE_EQ(b.estimatedCost, 4 * 2 + 2 * 1);
    EXPECT_DOUBLE_EQ(b.grossProfit, 32);
    EXPECT_DOUBLE_EQ(b.netProfit, 32);

    ASSERT_EQ(b.topProducts.size(), 3u);
    EXPECT_EQ(b.topProducts[0].name, "Rice");
    EXPECT_EQ(b.topProducts[2].name, "Unknown (deleted)");
    // The worst list runs the other way, starting with the weakest product.
    EXPECT_EQ(b.worstProducts[0].name, "Unknown (deleted)");
    ASSERT_EQ(b.productProfitability.size(), 3u);
    EXPECT_EQ(b.productProfitability[0].name, "Rice");
    // 20 from the lines less 4 x 2 in cost is 12, or 3 for each of the 4 units.
    EXPECT_DOUBLE_EQ(b.productProfitability[0].profit, 12);
    EXPECT_DOUBLE_EQ(b.productProfitability[0].profitPerUnit, 3);
    // The deleted product costs nothing: its whole line is profit.
    EXPECT_DOUBLE_EQ(b.productProfitability[2].profit, 4);

    ASSERT_EQ(b.categoryPerformance.size(), 3u);
    EXPECT_EQ(b.categoryPerformance[0].name, "Grains");
    EXPECT_DOUBLE_EQ(b.categoryPerformance[0].revenue, 20);
    // An id with no category behind it is shown by that id, while a line whose product is gone
    // falls under "Uncategorized".
    EXPECT_EQ(b.categoryPerformance[1].name, "Unknown (gone)");
    EXPECT_EQ(b.categoryPerformance[2].name, "Uncategorized");
    EXPECT_EQ(b.categoryPerformance[2].quantity, 1);
}

TEST_F(ReportBundleTest, ListsAreCutToTheirLimits) {
    for (int i = 0; i < 12; ++i) {
        const QString id = QStringLiteral("p%1").arg(i);
        addProduct(id, id, 0, 50);
        // The hour is padded to two digits, as the ISO format needs. Twelve sales in twelve
        // different hours exceed the limit of eight peak hours.
        addSale(QStringLiteral("2026-03-10T%1:10:00").arg(i, 2, 10, QLatin1Char('0')), i + 1);
        // Product i sells i + 1 units for i + 1, so p0 is the weakest with 1 and p11 the strongest
        // with 12.
        in.itemsBySale[in.sales.back().id] = {{id, i + 1, double(i + 1)}};
    }
    const ReportBundle b = build();
    ASSERT_EQ(b.topProducts.size(), 10u);
    EXPECT_EQ(b.topProducts.front().name, "p11");
    ASSERT_EQ(b.worstProducts.size(), 10u);
    EXPECT_EQ(b.worstProducts.front().name, "p0");
    EXPECT_EQ(b.productProfitability.size(), 10u);
    EXPECT_EQ(b.peakHours.size(), 8u);
}

TEST_F(ReportBundleTest, MonthAndHourKeysAreLocal) {
    // 20:00 UTC on 31 January is 01:30 on 1 February in the pinned zone.
    addSale("2026-01-31T20:00:00", 10);
    addSale("2026-01-31T18:00:00", 5);  // 23:30 on 31 January
    addSale("2025-12-31T12:00:00", 7);  // 17:30
    addSale("2026-02-01T19:40:00", 1);  // 01:10 on 2 February
    const ReportBundle b = build();
    ASSERT_EQ(b.monthlyTrends.size(), 3u);
    EXPECT_EQ(b.monthlyTrends[0].month, "2025-12");
    EXPECT_EQ(b.monthlyTrends[1].month, "2026-01");
    // Only the sale at 23:30 local time stays in January. The one at 20:00 UTC is counted in
    // February.
    EXPECT_DOUBLE_EQ(b.monthlyTrends[1].revenue, 5);
    EXPECT_EQ(b.monthlyTrends[2].month, "2026-02");
    EXPECT_EQ(b.monthlyTrends[2].salesCount, 2);
    ASSERT_EQ(b.peakHours.size(), 3u);
    EXPECT_EQ(b.peakHours[0].hour, "01:00");
    // An hour gathers sales across days: 01:30 on 1 February and 01:10 on 2 February give two
    // sales and 10 + 1 = 11.
    EXPECT_EQ(b.peakHours[0].salesCount, 2);
    EXPECT_DOUBLE_EQ(b.peakHours[0].revenue, 11);
}

TEST_F(ReportBundleTest, PaymentMethodsAndStaff) {
    in.staff = {{"u1", "Amina"}};
    addSale("2026-03-10T09:00:00", 30, QString("u1"), "Cash + Card");
    // Payment lines take the place of the summary text, so "Cash + Card" does not show up as a
    // method of its own.
    in.paymentsBySale["s1"] = {{"Cash", 10}, {"Card", 20}};
    addSale("2026-03-10T09:30:00", 8, QString("u1"), "Cash");  // no lines: its summary counts
    addSale("2026-03-10T10:00:00", 5, std::nullopt, "Cash");
    // An empty list of payments is treated like a missing one: the sale's summary method counts.
    in.paymentsBySale["s3"] = {};
    addSale("2026-03-10T10:30:00", 1, QString("u9"), "cash");
    const ReportBundle b = build();
    ASSERT_EQ(b.paymentMethods.size(), 3u);
    EXPECT_EQ(b.paymentMethods[0].method, "Cash");
    EXPECT_EQ(b.paymentMethods[0].salesCount, 3);
    // 10 from the split sale, then 8 and 5 from the sales without payment lines.
    EXPECT_DOUBLE_EQ(b.paymentMethods[0].amount, 23);
    EXPECT_EQ(b.paymentMethods[1].method, "Card");
    EXPECT_EQ(b.paymentMethods[2].method, "cash");  // stored texts compare exactly
    ASSERT_EQ(b.staffPerformance.size(), 3u);
    EXPECT_EQ(b.staffPerformance[0].name, "Amina");
    EXPECT_EQ(b.staffPerformance[0].salesCount, 2);  // the split sale counts once
    // (30 + 8) / 2.
    EXPECT_DOUBLE_EQ(b.staffPerformance[0].averageSale, 19);
    EXPECT_EQ(b.staffPerformance[1].name, "Unassigned");
    // A user id with no staff entry is shown by that id, while a sale without any user is
    // "Unassigned".
    EXPECT_EQ(b.staffPerformance[2].name, "Unknown (u9)");
}

TEST_F(ReportBundleTest, InventoryMovementBucketsAndClosingStock) {
    addProduct("p1", "Rice", 0, 20);
    addProduct("p2", "Salt", 0, 4);
    addProduct("p3", "Oil", 0, 7);
    addProduct("p4", "Idle", 0, 1);
    in.adjustments = {
        {"p1", 5, "purchase"},
        {"p1", -2, "damaged"},
        {"p1", -3, "pos_sale"},
        {"p2", 2, "pos_sale"},  // a positive sale delta is no sale
        {"p3", 7, "initial_stock"},
        {"gone", -4, "pos_sale"},  // a product no longer listed gives
                                   // no row
        {"p1", 1, "mystery"},
    };
    const ReportBundle b = build();
    // Rice, Oil and Salt. Idle has no adjustments and so gets no row.
    ASSERT_EQ(b.inventoryMovement.size(), 3u);
    const InventoryMovementRow& rice = b.inventoryMovement[0];
    EXPECT_EQ(rice.name, "Rice");
    // Amounts are added without their sign, so goods going out count as movement too. The unknown
    // reason is part of the total as well.
    EXPECT_EQ(rice.totalMoved, 5 + 2 + 3 + 1);
    EXPECT_EQ(rice.byReason.at("purchase"), 5);
    EXPECT_EQ(rice.byReason.at("damaged"), -2);
    EXPECT_EQ(rice.byReason.at("pos_sale"), -3);
    // A reason that never occurred still has an entry, of zero; at() would throw if it were
    // missing.
    EXPECT_EQ(rice.byReason.at("customer_return"), 0);
    EXPECT_EQ(rice.byReason.size(), 13u);
    for (const InventoryMovementRow& row : b.inventoryMovement) {
        const auto product =
            std::find_if(in.products.begin(), in.products.end(),
                         [&row](const ReportProduct& p) { return p.name == row.name; });
        // Closing stock is the product's own stock, not a sum of adjustments: Rice shows 20
        // although its adjustments add up to 1.
        EXPECT_EQ(row.closingStock, product->stockQty) << row.name.toStdString();
    }
    EXPECT_EQ(b.inventoryMovement[1].name, "Oil");
    EXPECT_EQ(b.inventoryMovement[2].name, "Salt");
    // The positive pos_sale amount still counts as movement.
    EXPECT_EQ(b.inventoryMovement[2].totalMoved, 2);
}

// Ranked by units moved, most first, across amounts of one to five bytes; equal amounts
// keep the products' order.
TEST_F(ReportBundleTest, InventoryMovementRanksEveryAmountMostMovedFirst) {
    // The amounts lie on both sides of byte limits, such as 255 and 256, so a ranking that
    // mishandles one byte of the number shows up. The pairs b and e, and d and j, are equal.
    const std::vector<std::pair<const char*, int64_t>> moved = {
        {"a", 255},   {"b", 256},     {"c", 70000}, {"d", 1},
        {"e", 256},   {"f", 1 << 20}, {"g", 511},   {"h", int64_t(1) << 33},
        {"i", 65535}, {"j", 1}};
    for (const auto& [name, units] : moved) {
        addProduct(name, name, 0, 0);
        in.adjustments.push_back({name, units, "purchase"});
    }
    const ReportBundle b = build();
    QStringList order;
    for (const InventoryMovementRow& row : b.inventoryMovement) order << row.name;
    // From 2^33 and 2^20 down through 70000, 65535 and 511. Then b comes before e at 256, a
    // follows with 255, and d comes before j at 1.
    EXPECT_EQ(order.join(","), "h,f,c,i,g,b,e,a,d,j");
    EXPECT_EQ(b.inventoryMovement.front().totalMoved, int64_t(1) << 33);
}

TEST_F(ReportBundleTest, LowStockIsStrictlyBelowTheThreshold) {
    in.lowStockThreshold = 10;
    addProduct("a", "AtThreshold", 0, 10);
    addProduct("b", "Nine", 0, 9);
    addProduct("c", "Negative", 0, -2);
    addProduct("d", "Untracked", 0, 1, std::nullopt, false);
    addProduct("e", "Service", 0, 0, std::nullopt, true, true);
    const ReportBundle b = build();
    // Untracked and Service are below 10 as well, but their flags keep them out.
    ASSERT_EQ(b.lowStock.size(), 2u);
    // Comes first although it was added after Nine: the list does not follow the products' order.
    EXPECT_EQ(b.lowStock[0].name, "Negative");
    EXPECT_EQ(b.lowStock[1].name, "Nine");
    EXPECT_EQ(b.lowStock[1].threshold, 10);
}

TEST(ReportHourLabel, FollowsTheLocale) {
    EXPECT_EQ(localizedHourLabel("14:00", "en"), "2:00 PM");
    EXPECT_EQ(localizedHourLabel("09:00", "en"), "9:00 AM");
    EXPECT_EQ(localizedHourLabel("14:00", "de"), "14:00");
    // A text that is no hour is shown as midnight.
    EXPECT_EQ(localizedHourLabel("x", "de"), "00:00");
}

}  // namespace
