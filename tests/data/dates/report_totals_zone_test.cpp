/*
 * Fills a shop with random but repeatable data and computes each report in several ways that must
 * agree. The rows read line by line give one bundle of figures and the totals summed by SQL
 * another, and expectSameReport() compares the two to the cent. Those totals are also compared,
 * group by group, with the ones from separate statements, and again with the reading strategy
 * changed. A last test checks that a report leaves the connection's cache setting as it was. The
 * queries read what fill() wrote during set-up, and the comparisons allow for orders that are not
 * defined.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>

#include "../sales/sales_fixture.h"
#include "core/utils/local_day.h"
#include "core/utils/money_minor_units.h"
#include "features/dashboard/data/repositories/report_totals_query.h"
#include "features/dashboard/domain/reports/report_period_choice.h"
#include "l10n/app_localizations.h"
#include "support/report_grouped_statements.h"
#include "support/report_per_line.h"

// The reports summed by SQL against the same reports computed line by line from every row,
// on a shop with refunds, part-paid and unpaid credit, split payments, lines of deleted
// products, stock movements of every reason and sign, and expenses in and out of the period.
// The program runs under each zone CTest sets in TZ, with sales on the zones' change days.

namespace {

// Besides the days with clock changes there are two month starts and the last day of the year.
// fill() also covers the day before and after each, so sales lie on both sides of a month's end
// and of the year's end.
const std::vector<QDate> kChangeDays = {QDate(2026, 3, 8),   QDate(2026, 11, 1), QDate(2026, 3, 29),
                                        QDate(2026, 10, 24), QDate(2026, 4, 4),  QDate(2026, 9, 6),
                                        QDate(2026, 6, 15),  QDate(2026, 7, 1),  QDate(2026, 8, 1),
                                        QDate(2026, 12, 31)};

// The list must not be empty: size() - 1 would wrap round to the largest size_t. The distribution
// includes both ends, hence the -1.
QString textAt(const std::vector<QString>& choices, std::mt19937& rng) {
    return choices[std::uniform_int_distribution<size_t>(0, choices.size() - 1)(rng)];
}

class ReportTotalsZoneTest : public SalesFixture {
protected:
    void SetUp() override {
        // The base set-up runs first, because fill() needs the database and the business of the
        // fixture.
        SalesFixture::SetUp();
        // One transaction: thousands of rows committed one by one wait on the disk's flushes,
        // which a busy machine stretches past any bound a test may wait.
        await(db->transaction([this](DbSession& s) { fill(s); }));
    }

    // Both ends are included. Each draw moves the shared generator on, so adding, removing or
    // reordering a draw in fill() changes all the data drawn after it.
    int64_t uniform(int64_t lo, int64_t hi) {
        return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
    }

    // Writes the shop in the order in which later rows draw on earlier ones: categories and staff,
    // products, sales with their lines and payments, then stock adjustments and expenses. Every
    // table also gets rows of a second business, which a report must leave out. The random values
    // inside the braced lists are drawn from left to right, as the language guarantees for such
    // lists.
    void fill(DbSession& s) {
        const QString other = QStringLiteral("other-business");
        s.execute("INSERT INTO businesses (id, name, created_at) VALUES (?, 'Other', 0)", {other});
        for (const char* c : {"c1", "c2", "c3"}) {
            s.execute(
                "INSERT INTO categories (id, business_id, name, created_at) VALUES (?, ?, ?, 0)",
                {QString(c), business, QStringLiteral("Category %1").arg(c)});
        }
        s.execute(
            "INSERT INTO categories (id, business_id, name, created_at) VALUES "
            "('c-other', ?, 'Not ours', 0)",
            {other});
        // u3 is stored as inactive and can still be drawn as a seller below.
        for (const char* u : {"u1", "u2", "u3"}) {
            s.execute(
                "INSERT INTO staff_users (id, business_id, display_name, role, pin_salt, "
                "pin_hash, is_active, created_at) VALUES (?, ?, ?, 'cashier', '', '', ?, 0)",
                {QString(u), business, QStringLiteral("Staff %1").arg(u),
                 int64_t(QString(u) != "u3")});
        }
        s.execute(
            "INSERT INTO staff_users (id, business_id, display_name, role, pin_salt, "
            "pin_hash, is_active, created_at) VALUES ('u-other', ?, 'Elsewhere', 'cashier', "
            "'', '', 1, 0)",
            {other});
        // c-gone has no row at all and c-other belongs to the second business, so some products
        // point to a category that this shop cannot name.
        const std::vector<QString> categoryIds = {"c1", "c2", "c3", "c-gone", "c-other"};
        for (int i = 0; i < 60; ++i) {
            const QString id = QStringLiteral("p%1").arg(i);
            products.push_back(id);
            SqliteValue category;
            // Every seventh product has no category, which is a different case from one whose
            // category is gone.
            if (i % 7 != 0) category = textAt(categoryIds, rng);
            // The remainders mix the special cases: product 0 has no category, tracks no stock and
            // is a service all at once, while product 59 belongs to the other business and can
            // still appear on this shop's lines. Stock may be negative.
            s.execute(
                "INSERT INTO products (id, business_id, name, price, cost_price, stock_qty, "
                "category_id, tracks_stock, is_service, created_at, updated_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)",
                {id, i == 59 ? other : business, QStringLiteral("Product %1").arg(i),
                 uniform(5, 5000), uniform(0, 4000), uniform(-5, 40), category,
                 int64_t(i % 11 != 0), int64_t(i % 13 == 0)});
        }
        // Added to the ids after the loop and never inserted, so lines and adjustments can refer
        // to a product without a row.
        products.push_back(QStringLiteral("deleted-product"));

        std::vector<QDateTime> moments;
        for (const QDate& day : kChangeDays) {
            for (const QDate& d : {day.addDays(-1), day, day.addDays(1)}) {
                const QDateTime start = startOfLocalDay(d), end = endOfLocalDay(d);
                // Steps of 10 to 90 minutes are taken in epoch seconds, that is in time that
                // really passes. A repeated hour can therefore get sales in both of its passes,
                // and a skipped hour gets none. The first sale falls exactly on the day's start.
                for (qint64 at = start.toSecsSinceEpoch(); at < end.toSecsSinceEpoch();
                     at += uniform(600, 5400)) {
                    moments.push_back(QDateTime::fromSecsSinceEpoch(at));
                }
                // A random step would rarely land on the last second of the day, the one an end
                // bound set too early would lose.
                moments.push_back(end.addSecs(-1));
            }
        }
        // The spread goes from November 2025 to January 2027, so the report for the year 2026 has
        // sales to leave out on both sides.
        const qint64 first = QDateTime(QDate(2025, 11, 1), QTime(0, 0)).toSecsSinceEpoch();
        const qint64 last = QDateTime(QDate(2027, 1, 10), QTime(0, 0)).toSecsSinceEpoch();
        for (int i = 0; i < 500; ++i)
            moments.push_back(QDateTime::fromSecsSinceEpoch(uniform(first, last)));

        // Cash and cash differ in case alone, so a report that folds case and one that does not
        // would give different groups.
        const std::vector<QString> methods = {"Cash", "Card", "cash", "Mobile money", "Transfer"};
        // u-gone has no staff row and u-other works for the second business; the empty text
        // becomes a sale without a user further down.
        const std::vector<QString> users = {"u1", "u2", "u3", "u-gone", "u-other", ""};
        int64_t n = 0;
        for (const QDateTime& at : moments) {
            const QString id = QStringLiteral("s%1").arg(++n);
            int64_t lines = 0;
            // The number of lines is drawn once, in the loop's initialiser. It may be 0, which
            // leaves a sale without items whose final amount comes from the adjustment alone.
            for (int l = 0, count = int(uniform(0, 5)); l < count; ++l) {
                const int64_t quantity = uniform(1, 9), price = uniform(1, 3000);
                s.execute(
                    "INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total) "
                    "VALUES (?, ?, ?, ?, ?, ?)",
                    {QStringLiteral("%1-i%2").arg(id).arg(l), id, textAt(products, rng), quantity,
                     price, quantity * price});
                lines += quantity * price;
            }
            // Discount, service charge and tax move the final amount off the lines' sum.
            const int64_t finalAmount = std::max<int64_t>(0, lines + uniform(-300, 300));
            // Of ten equally likely kinds, 0 is unpaid, 1 is paid to a third and 2 is paid in full
            // without any payment line. The other seven are paid in full with one to three payment
            // lines.
            const int kind = int(uniform(0, 9));
            QString status = QStringLiteral("paid");
            int64_t paid = finalAmount;
            if (kind == 0) status = QStringLiteral("unpaid"), paid = 0;
            if (kind == 1) status = QStringLiteral("partial"), paid = finalAmount / 3;
            // No payment lines for kind 2 or when nothing was paid. The second case includes a
            // partial payment that rounds down to nothing: a final amount of 2 gives 2 / 3 = 0.
            const int64_t parts = kind == 2 ? 0 : paid == 0 ? 0 : uniform(1, 3);
            int64_t left = paid;
            for (int64_t p = 0; p < parts; ++p) {
                // The last part takes all that is left, so the parts add up to `paid` exactly.
                // With 900 in three parts, draws of 250 and 400 leave 250 for the third. A part
                // may also be 0.
                const int64_t amount = p + 1 == parts ? left : uniform(0, left);
                left -= amount;
                s.execute(
                    "INSERT INTO sale_payment_splits (id, sale_id, method_name, amount) "
                    "VALUES (?, ?, ?, ?)",
                    {QStringLiteral("%1-y%2").arg(id).arg(p), id, textAt(methods, rng), amount});
            }
            const QString user = textAt(users, rng);
            // One sale in seven on average is refunded, which gives the refunded and the active
            // reports both something to sum.
            const bool refunded = uniform(0, 6) == 0;
            // Every 40th sale goes to the other business and every 25th stays open; sale 200 is
            // both. The balance is what `paid` leaves of the final amount, so the two columns
            // always add up to it.
            s.execute(
                "INSERT INTO sales (id, business_id, total_amount, final_amount, "
                "payment_method, created_at, user_id, device_id, device_code, "
                "device_sequence, sale_number, refunded_at, paid_amount, balance_amount, "
                "payment_status, order_status) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, 'd1', 'T1', ?, ?, ?, ?, ?, ?, ?)",
                {id, n % 40 == 0 ? QStringLiteral("other-business") : business, lines, finalAmount,
                 textAt(methods, rng), at.toSecsSinceEpoch(),
                 user.isEmpty() ? SqliteValue() : SqliteValue(user), n,
                 QStringLiteral("TM-T1-%1").arg(n),
                 refunded ? SqliteValue(at.toSecsSinceEpoch() + 60) : SqliteValue(), paid,
                 finalAmount - paid, status,
                 n % 25 == 0 ? QStringLiteral("open") : QStringLiteral("closed")});
        }

        // The codes come from the report's own list, so a code added there also turns up in this
        // data.
        std::vector<QString> reasons(reportReasonCodes().begin(), reportReasonCodes().end());
        reasons.push_back(QStringLiteral("restock"));
        for (int a = 0; a < 400; ++a) {
            // Taking a moment from the sales' list puts adjustments on the change days and their
            // edges too, not just on ordinary days. The upper bound is size - 1 because uniform()
            // includes it.
            const QDateTime at = moments[size_t(uniform(0, int64_t(moments.size()) - 1))];
            // The change in quantity may be negative, positive or 0.
            s.execute(
                "INSERT INTO stock_adjustments (id, business_id, product_id, quantity_delta, "
                "reason_code, created_at) VALUES (?, ?, ?, ?, ?, ?)",
                {QStringLiteral("a%1").arg(a),
                 a % 50 == 0 ? QStringLiteral("other-business") : business, textAt(products, rng),
                 uniform(-12, 12), textAt(reasons, rng), at.toSecsSinceEpoch()});
        }
        // Rent and rent again differ in case alone, as with the payment methods.
        const std::vector<QString> expenseCategories = {"Rent", "Power", "rent", "Wages"};
        for (int e = 0; e < 120; ++e) {
            const QDateTime at = moments[size_t(uniform(0, int64_t(moments.size()) - 1))];
            // Every ninth expense is marked as deleted and every 30th belongs to the other
            // business, expense 0 being both.
            s.execute(
                "INSERT INTO expenses (id, business_id, category, amount, expense_date, "
                "created_at, updated_at, deleted_at) VALUES (?, ?, ?, ?, ?, 0, 0, ?)",
                {QStringLiteral("e%1").arg(e),
                 e % 30 == 0 ? QStringLiteral("other-business") : business,
                 textAt(expenseCategories, rng), uniform(1, 90000), at.toSecsSinceEpoch(),
                 e % 9 == 0 ? SqliteValue(int64_t(1)) : SqliteValue()});
        }
    }

    // The seed is fixed and GoogleTest builds a new fixture for each test, so every test here
    // starts from the same data and a failure can be repeated.
    std::mt19937 rng{20261101};
    std::vector<QString> products;
};

// Sums of doubles made in different orders can differ in their last bits. Whole minor units
// compare exactly.
int64_t cents(double major) { return toMinorUnits(major); }

// A ranked list whose order among equal keys is not defined: the keys in order, and the rows
// of every key the cut does not split, as sets.
template <class Row, class Key, class Same>
void expectRanked(std::vector<Row> old, std::vector<Row> now, Key key, Same same,
                  const std::string& what) {
    // An ASSERT here leaves this helper alone; the caller goes on to its next list. The sizes must
    // agree before the loop below indexes both.
    ASSERT_EQ(old.size(), now.size()) << what;
    for (size_t i = 0; i < old.size(); ++i)
        ASSERT_EQ(key(old[i]), key(now[i])) << what << " #" << i;
    // back() needs at least one row.
    if (old.empty()) return;
    // Rows that share the last key may have been cut off differently in the two lists. If three
    // products sold 4 and the list ends 9, 7, 7, 4, 4, each side may keep another two of the
    // three. So the rows with 9 and 7 are compared in full, and those with 4 by key alone.
    const auto cutKey = key(old.back());
    auto whole = [&](const std::vector<Row>& rows) {
        std::vector<Row> out;
        for (const Row& row : rows) {
            if (key(row) != cutKey) out.push_back(row);
        }
        // Sorting by name pairs the rows of equal keys, whatever order each side gave them. Row
        // therefore needs a member called name.
        std::sort(out.begin(), out.end(),
                  [&](const Row& a, const Row& b) { return a.name < b.name; });
        return out;
    };
    const std::vector<Row> a = whole(old), b = whole(now);
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].name, b[i].name) << what;
        EXPECT_TRUE(same(a[i], b[i])) << what << " " << a[i].name.toStdString();
    }
}

// `old` is the report computed line by line and `now` the one summed by SQL. Ranked lists go
// through expectRanked(), complete lists through fullList(), and the months are compared place by
// place because their order is fixed.
void expectSameReport(const ReportBundle& old, const ReportBundle& now, const std::string& where) {
    EXPECT_EQ(old.salesCount, now.salesCount) << where;
    EXPECT_EQ(cents(old.revenue), cents(now.revenue)) << where;
    EXPECT_EQ(cents(old.estimatedCost), cents(now.estimatedCost)) << where;
    EXPECT_EQ(cents(old.grossProfit), cents(now.grossProfit)) << where;
    EXPECT_EQ(cents(old.expensesTotal), cents(now.expensesTotal)) << where;
    EXPECT_EQ(cents(old.netProfit), cents(now.netProfit)) << where;
    EXPECT_EQ(old.lowStockThreshold, now.lowStockThreshold) << where;

    auto product = [](const TopProductRow& a, const TopProductRow& b) {
        return a.quantity == b.quantity && cents(a.revenue) == cents(b.revenue);
    };
    expectRanked(
        old.topProducts, now.topProducts, [](const TopProductRow& r) { return r.quantity; },
        product, where + " best");
    expectRanked(
        old.worstProducts, now.worstProducts,
        [](const TopProductRow& r) { return std::make_pair(r.quantity, cents(r.revenue)); },
        product, where + " worst");
    expectRanked(
        old.productProfitability, now.productProfitability,
        [](const ProductProfitabilityRow& r) { return cents(r.profit); },
        [](const ProductProfitabilityRow& a, const ProductProfitabilityRow& b) {
            // Per unit: equal to the cent, but for how an exact half cent rounds.
            return a.quantity == b.quantity && std::abs(a.profitPerUnit - b.profitPerUnit) < 1e-6;
        },
        where + " profitability");

    ASSERT_EQ(old.monthlyTrends.size(), now.monthlyTrends.size()) << where;
    for (size_t i = 0; i < old.monthlyTrends.size(); ++i) {
        const MonthlyTrendRow &a = old.monthlyTrends[i], &b = now.monthlyTrends[i];
        EXPECT_EQ(a.month, b.month) << where;
        EXPECT_EQ(a.salesCount, b.salesCount) << where << " " << a.month.toStdString();
        EXPECT_EQ(cents(a.revenue), cents(b.revenue)) << where << " " << a.month.toStdString();
        EXPECT_EQ(cents(a.profit), cents(b.profit)) << where << " " << a.month.toStdString();
    }
    // expectRanked() sorts by a member called name, which PeakHourRow does not have, so its hour
    // is copied into one.
    struct Hour {
        QString name;
        int64_t count;
        int64_t revenue;
    };
    auto hours = [](const std::vector<PeakHourRow>& rows) {
        std::vector<Hour> out;
        for (const PeakHourRow& r : rows) out.push_back({r.hour, r.salesCount, cents(r.revenue)});
        return out;
    };
    expectRanked(
        hours(old.peakHours), hours(now.peakHours), [](const Hour& h) { return h.count; },
        [](const Hour& a, const Hour& b) { return a.revenue == b.revenue; }, where + " hours");

    // One shape for six different lists, so that a single comparison serves them all. Members that
    // a list has no figure for stay 0 on both sides and compare equal.
    struct Named {
        QString name;
        int64_t count;
        int64_t amount;
        int64_t extra;
        double ratio = 0;  // an average: equal to the cent but at an exact half cent
    };
    // These lists are not cut, so every row is compared. Sorting both sides by name first makes
    // the order of equal figures irrelevant; the order itself is checked separately at the end.
    auto fullList = [&](std::vector<Named> a, std::vector<Named> b, const std::string& what) {
        auto order = [](const Named& x, const Named& y) { return x.name < y.name; };
        std::sort(a.begin(), a.end(), order);
        std::sort(b.begin(), b.end(), order);
        ASSERT_EQ(a.size(), b.size()) << what;
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].name, b[i].name) << what;
            EXPECT_EQ(a[i].count, b[i].count) << what << " " << a[i].name.toStdString();
            EXPECT_EQ(a[i].amount, b[i].amount) << what << " " << a[i].name.toStdString();
            EXPECT_EQ(a[i].extra, b[i].extra) << what << " " << a[i].name.toStdString();
            EXPECT_NEAR(a[i].ratio, b[i].ratio, 1e-6) << what << " " << a[i].name.toStdString();
        }
    };
    auto methods = [](const ReportBundle& r) {
        std::vector<Named> out;
        for (const auto& m : r.paymentMethods)
            out.push_back({m.method, m.salesCount, cents(m.amount), 0});
        return out;
    };
    auto staff = [](const ReportBundle& r) {
        std::vector<Named> out;
        for (const auto& m : r.staffPerformance) {
            out.push_back({m.name, m.salesCount, cents(m.revenue), 0, m.averageSale});
        }
        return out;
    };
    auto categories = [](const ReportBundle& r) {
        std::vector<Named> out;
        for (const auto& m : r.categoryPerformance)
            out.push_back({m.name, m.quantity, cents(m.revenue), 0});
        return out;
    };
    auto expenses = [](const ReportBundle& r) {
        std::vector<Named> out;
        for (const auto& m : r.expenseCategories)
            out.push_back({m.category, 0, cents(m.amount), 0});
        return out;
    };
    auto movement = [](const ReportBundle& r) {
        std::vector<Named> out;
        for (const auto& m : r.inventoryMovement) {
            // Folds the counts per reason into one number in which the position matters. For three
            // codes, counts of 2, 0 and 5 give (2 * 31 + 0) * 31 + 5 = 1927, while 5, 0 and 2 give
            // 4807. A quantity booked under the wrong reason thus shows even when the total moved
            // is right.
            int64_t reasons = 0;
            for (const QString& code : reportReasonCodes())
                reasons = reasons * 31 + m.byReason.at(code);
            out.push_back({m.name, m.totalMoved, m.closingStock, reasons});
        }
        return out;
    };
    auto low = [](const ReportBundle& r) {
        std::vector<Named> out;
        // Here the count holds the stock and the amount holds the threshold.
        for (const auto& m : r.lowStock) out.push_back({m.name, m.stockQty, m.threshold, 0});
        return out;
    };
    fullList(methods(old), methods(now), where + " methods");
    fullList(staff(old), staff(now), where + " staff");
    fullList(categories(old), categories(now), where + " categories");
    fullList(expenses(old), expenses(now), where + " expenses");
    fullList(movement(old), movement(now), where + " movement");
    fullList(low(old), low(now), where + " low stock");
    // And each full list in the order its figure gives.
    auto descending = [](const auto& rows, auto figure) {
        // With a strict comparison is_sorted() accepts equal neighbours, so ties may stand in any
        // order.
        return std::is_sorted(rows.begin(), rows.end(),
                              [&](const auto& a, const auto& b) { return figure(a) > figure(b); });
    };
    EXPECT_TRUE(descending(now.paymentMethods, [](const auto& r) { return r.amount; })) << where;
    EXPECT_TRUE(descending(now.staffPerformance, [](const auto& r) { return r.revenue; })) << where;
    EXPECT_TRUE(descending(now.categoryPerformance, [](const auto& r) { return r.revenue; }))
        << where;
    EXPECT_TRUE(descending(now.inventoryMovement, [](const auto& r) { return r.totalMoved; }))
        << where;
    // The opposite direction from the lists above: the smallest stock comes first.
    EXPECT_TRUE(
        std::is_sorted(now.lowStock.begin(), now.lowStock.end(),
                       [](const auto& a, const auto& b) { return a.stockQty < b.stockQty; }))
        << where;
}

// The totals read once for every group against the statements of one group each that gave
// them before: the same groups with the same sums, whatever order each came in.
void expectSameTotals(ReportTotals old, ReportTotals now, const std::string& where) {
    // Sorts and compares by the same key, so rows that tie are equal in all that is checked and
    // their order cannot matter. A field left out of the key is not checked at all; a new field of
    // a row type has to be added to its tuple.
    auto same = [&where](auto a, auto b, auto key, const char* what) {
        auto order = [&key](const auto& x, const auto& y) { return key(x) < key(y); };
        std::sort(a.begin(), a.end(), order);
        std::sort(b.begin(), b.end(), order);
        ASSERT_EQ(a.size(), b.size()) << where << " " << what;
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_EQ(key(a[i]), key(b[i])) << where << " " << what << " #" << i;
    };
    same(
        old.saleQuarters, now.saleQuarters,
        [](const ReportSalesSlot& q) { return std::tuple(q.quarter, q.salesCount, q.finalMinor); },
        "quarters");
    // The months are compared by place and not sorted, so a different order is a failure here.
    ASSERT_EQ(old.months.size(), now.months.size()) << where;
    for (size_t i = 0; i < old.months.size(); ++i) {
        EXPECT_EQ(old.months[i].start, now.months[i].start) << where;
        EXPECT_EQ(old.months[i].key, now.months[i].key) << where;
    }
    same(
        productMonthsOf(old), productMonthsOf(now),
        [](const ReportProductMonth& p) {
            // has_value() stands beside the text because a missing id and an id that really reads
            // (none) would otherwise look the same. keyed() below does this for its key and its
            // name.
            return std::tuple(p.month, p.productId, p.units, p.revenueMinor, p.inCatalogue, p.name,
                              p.costMinor, p.categoryId.value_or("(none)"),
                              p.categoryId.has_value());
        },
        "products");
    const auto keyed = [](const ReportKeyedTotal& t) {
        return std::tuple(t.key.value_or("(none)"), t.key.has_value(), t.count, t.amountMinor,
                          t.name.value_or("(none)"), t.name.has_value());
    };
    // A method without a payment line is the sale's own method: the same key either way.
    for (ReportKeyedTotal& t : old.payments) t.key = t.key.value_or(QString());
    // Both sides are changed, which is why the function takes its arguments by value. The sellers
    // are left as they are, so a missing seller and an empty one still count as different.
    for (ReportKeyedTotal& t : now.payments) t.key = t.key.value_or(QString());
    same(old.payments, now.payments, keyed, "payments");
    same(old.sellers, now.sellers, keyed, "sellers");
    same(
        old.categories, now.categories,
        [](const ReportNamed& c) { return std::tuple(c.id, c.name); }, "categories");
    // Moved products in the catalogue's order; the groups of one product in any order.
    const auto moved = [](const ReportMovedProduct& p) {
        return std::tuple(p.productId, p.name, p.stockQty);
    };
    ASSERT_EQ(old.movedProducts.size(), now.movedProducts.size()) << where;
    for (size_t i = 0; i < old.movedProducts.size(); ++i)
        EXPECT_EQ(moved(old.movedProducts[i]), moved(now.movedProducts[i])) << where << " #" << i;
    // A movement names its product by its index in the movedProducts of the same totals. The index
    // is resolved to the product id on each side, so that what is compared means the same outside
    // its own list.
    const auto movements = [](const ReportTotals& totals) {
        std::vector<std::tuple<QString, QString, int64_t>> out;
        for (const ReportMovement& m : totals.movements)
            out.emplace_back(totals.movedProducts.at(m.product).productId, m.reasonCode, m.delta);
        return out;
    };
    same(
        movements(old), movements(now), [](const auto& m) { return m; }, "movements");
    same(
        old.expenses, now.expenses,
        [](const ReportExpenseTotal& e) { return std::tuple(e.category, e.amountMinor); },
        "expenses");
    // Compared by place, so the order of the low stock must agree as well.
    ASSERT_EQ(old.lowStock.size(), now.lowStock.size()) << where;
    for (size_t i = 0; i < old.lowStock.size(); ++i) {
        EXPECT_EQ(old.lowStock[i].name, now.lowStock[i].name) << where;
        EXPECT_EQ(old.lowStock[i].stockQty, now.lowStock[i].stockQty) << where;
    }
    EXPECT_EQ(old.lowStockThreshold, now.lowStockThreshold) << where;
}

// Ten days with three choices each, plus two long periods, make 32 periods. Each is run for all,
// active and refunded sales, so 96 combinations go through the five readings below.
TEST_F(ReportTotalsZoneTest, SummedReportsEqualTheLineByLineReportsToTheCent) {
    const auto texts = lookupAppLocalizations(QLocale(QStringLiteral("en")));
    std::vector<std::pair<std::string, ReportPeriod>> periods;
    for (const QDate& day : kChangeDays) {
        // Ten hours that really pass after the day's first moment, so the moment exists even on a
        // day without a midnight. With a start at 01:00 and no further change it is 11:00 on the
        // clock.
        const QDateTime now = startOfLocalDay(day).addSecs(3600 * 10);
        for (ReportPeriodChoice choice :
             {ReportPeriodChoice::today, ReportPeriodChoice::week, ReportPeriodChoice::month}) {
            periods.push_back(
                {day.toString(Qt::ISODate).toStdString() + " choice " + std::to_string(int(choice)),
                 reportPeriodFor(choice, std::nullopt, std::nullopt, now)});
        }
    }
    periods.push_back(
        {"all", reportPeriodFor(ReportPeriodChoice::all, {}, {}, QDateTime::currentDateTime())});
    periods.push_back(
        {"a year", reportPeriodFor(ReportPeriodChoice::custom,
                                   ReportDateRange{QDate(2026, 1, 1), QDate(2026, 12, 31)}, {},
                                   QDateTime::currentDateTime())});
    for (const auto& [name, base] : periods) {
        // Three states: no value takes all sales, false the active ones and true the refunded
        // ones.
        for (std::optional<bool> refunded :
             {std::optional<bool>(), std::optional<bool>(false), std::optional<bool>(true)}) {
            ReportPeriod period = base;
            period.refunded = refunded;
            // The first test asks whether there is a value and the second what it is.
            const std::string where =
                name + (refunded ? (*refunded ? " refunded" : " active") : " all sales");
            // Nothing is written between the readings of one pass, so they all see the same rows
            // and a difference can come from the reading alone.
            const ReportInputs rows = run([this, period](DbSession& s) {
                return queryPerLineReportInputs(s, business, period, 10);
            });
            const ReportTotals totals = run([this, period](DbSession& s) {
                return queryReportTotals(s, business, period, 10);
            });
            // Each side goes through its own builder with the same texts, so labels taken from the
            // translations agree as well.
            expectSameReport(perLineReportBundle(rows, *texts), buildReportBundle(totals, *texts),
                             where);
            const ReportTotals grouped = run([this, period](DbSession& s) {
                return queryGroupedReportTotals(s, business, period, 10);
            });
            expectSameTotals(grouped, totals, where);
            // The same with the catalogue read whole instead of each product looked up.
            expectSameTotals(grouped, run([this, period](DbSession& s) {
                                 return queryReportTotals(s, business, period, 10, 0);
                             }),
                             where + " catalogue read whole");
            // And with the lines and stock adjustments read whole, as for a long period.
            expectSameTotals(grouped, run([this, period](DbSession& s) {
                                 return queryReportTotals(s, business, period, 10, std::nullopt,
                                                          true);
                             }),
                             where + " tables read whole");
            // !refunded means that no value is set, not that it is false. This is the widest pass,
            // with every date and both refunded and active sales.
            if (name == "all" && !refunded) {
                // The 30 days give about 29 sales each at an average step of 3000 seconds. With 30
                // last seconds and 500 spread moments that makes some 1400 sales. The bound of 700
                // leaves ample room for the ones a report leaves out, yet catches a fixture that
                // is nearly empty.
                EXPECT_GT(rows.sales.size(), 700u);  // the fixture is as varied as it says
                EXPECT_GT(totals.movements.size(), 100u);
            }
        }
    }
}

// The report reads through a small page cache of its own; the connection gets its own size
// back for the screens that come after.
TEST_F(ReportTotalsZoneTest, TheConnectionKeepsItsCacheSize) {
    const int64_t size = run([this](DbSession& s) {
        s.execute(QStringLiteral("PRAGMA cache_size = -12345"));
        queryReportTotals(s, business, {}, 10);
        return s.selectInt(QStringLiteral("PRAGMA cache_size"));
    });
    EXPECT_EQ(size, -12345);
}

}  // namespace
