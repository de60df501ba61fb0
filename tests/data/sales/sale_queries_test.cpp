/*
 * Checks the reading side of sales: filtered lists, list rows, payment lines, lookup by id and the
 * live list. SetUp moves the clock on before each sale and files its id under a short name, so
 * that a result can be compared as a string such as "S3,S2". The filtered lists run newest first
 * and the live list oldest first. The list rows are also held against the whole sales read with
 * the same filter, so the two ways of reading must agree on order and values.
 */
#include <optional>

#include "sales_fixture.h"
#include "support/time_zone_scope.h"

namespace {

// Six closed sales an hour apart (S1 oldest) and an open order, for the list filters.
class SaleQueriesTest : public SalesFixture {
protected:
    void SetUp() override {
        SalesFixture::SetUp();
        item = addProduct({.tracksStock = false});
        const QDateTime start(QDate(2024, 5, 1), QTime(8, 0));
        // Sets the clock to a number of hours after the start; sales take their time from it, so
        // this must come before each sale.
        auto at = [&](int hour) { clock->set(start.addSecs(3600 * hour)); };
        // The payments include the credit share, and paid repeats only the part received: S3 gives
        // 4 in cash and 6 on credit for a cart of 10, with paid at 4.
        const auto creditSale = [&](std::vector<PaymentSplitDraft> payments, double paid,
                                    std::optional<QString> customer, std::optional<QString> user) {
            return await(dao->completeSale({.businessId = business,
                                            .lines = {{item, 1, 10}},
                                            .payments = std::move(payments),
                                            .itemStatus = KitchenItemStatus::completed,
                                            .userId = std::move(user),
                                            .customerId = std::move(customer),
                                            .paidAmount = paid,
                                            .saleType = "credit"}));
        };

        at(0);
        ids["S1"] = sell({{item, 1, 10}}, 10, QString("ann"));
        at(1);
        ids["S2"] = sell({{item, 1, 10}}, 10);
        at(2);
        ids["S3"] = creditSale({{"Cash", 4}, {"Credit", 6}}, 4, QString("cust"), QString("ann"));
        at(3);
        ids["S4"] = creditSale({{"Credit", 10}}, 0, std::nullopt, QString("bob"));
        at(4);
        // S5 has no cashier, like S2; the filters for sales without a user count on these two.
        ids["S5"] = await(dao->completeSale({.businessId = business,
                                             .lines = {{item, 1, 10}},
                                             .payments = {{" Cash ", 4}, {"Card", 6}},
                                             .itemStatus = KitchenItemStatus::completed}));
        at(5);
        ids["S6"] = sell({{item, 1, 10}}, 10, QString("bob"));
        // The clock still stands at hour 5, so the refund has the same time as the sale.
        await(dao->refundSale(business, ids["S6"], std::nullopt));
        at(6);
        ids["open"] = openOrder({{item, 1, 10}});
        // Another business's sale never shows.
        const QString mine = business;
        // The helpers work on the current business, so it is swapped for one sale and then put
        // back. That sale is not filed in ids and would show up as "?" in a result.
        business = addBusiness();
        sell({{addProduct({.tracksStock = false}), 1, 10}}, 10);
        business = mine;
        hours = start;
    }

    QStringList names(const std::vector<Sale>& sales) {
        QStringList out;
        for (const Sale& s : sales) out << nameOf(s.id());
        return out;
    }
    // Looks a name up by its id. An unexpected sale becomes "?" and so spoils the compared string
    // instead of dropping out of it.
    QString nameOf(const QString& id) {
        for (const auto& [name, value] : ids) {
            if (value == id) return name;
        }
        return "?";
    }
    // The time at which a sale was made: S1 is at hour(0), S6 at hour(5) and the open order at
    // hour(6).
    QDateTime hour(int h) { return hours.addSecs(3600 * h); }

    QString item;
    std::map<QString, QString> ids;
    QDateTime hours;
};

TEST_F(SaleQueriesTest, FilteredSalesAreClosedOnesNewestFirst) {
    // The time range includes its start but not its end: hours 1 to 3 give S2 and S3 without S4,
    // and equal bounds give nothing. The text "__null__" selects sales without a user. An empty
    // list of payment statuses sets no limit, so bob's S4 and S6 both come back.
    const std::vector<std::pair<const char*, SaleFilterArgs>> filters = {
        {"S6,S5,S4,S3,S2,S1", {}},
        {"", {.from = hour(2), .to = hour(2)}},
        {"S3,S2", {.from = hour(1), .to = hour(3)}},
        {"S5,S2", {.userId = "__null__"}},
        {"S3,S1", {.userId = "ann"}},
        {"S6", {.refunded = true}},
        {"S5,S4,S3,S2,S1", {.refunded = false}},
        {"S4,S3", {.paymentStatuses = {"partial", "unpaid"}}},
        {"S6,S4", {.userId = "bob", .paymentStatuses = {}}},
        {"S3", {.customerId = "cust"}},
    };
    for (const auto& [expected, filter] : filters) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(names(await(dao->listSalesFiltered(business, filter))).join(","),
                  QString(expected));
    }
}

TEST_F(SaleQueriesTest, ListRowsAreTheFilteredSalesNewestFirstAndOneSecondInStorageOrder) {
    // Three more sales in one second after S6, and one in the second after them.
    const QDateTime tie = hour(7);
    clock->set(tie);
    // These names are keys of the map, not device codes. The clock stands still, so the three
    // sales share one second; they are expected in the order they were stored, though the list as
    // a whole runs newest first.
    for (const char* name : {"T1", "T2", "T3"}) ids[name] = sell({{item, 1, 10}}, 10);
    clock->set(tie.addSecs(1));
    ids["later"] = sell({{item, 1, 10}}, 10);
    const std::vector<std::pair<const char*, SaleFilterArgs>> filters = {
        {"later,T1,T2,T3,S6,S5,S4,S3,S2,S1", {}},
        {"S3,S2", {.from = hour(1), .to = hour(3)}},
        {"later,T1,T2,T3,S5,S2", {.userId = "__null__", .refunded = false}},
    };
    for (const auto& [expected, filter] : filters) {
        SCOPED_TRACE(expected);
        const std::vector<SaleListRow> rows = await(dao->listSaleRowsFiltered(business, filter));
        QStringList names;
        for (const SaleListRow& row : rows) names << nameOf(row.id);
        EXPECT_EQ(names.join(","), QString(expected));
        // The local list hides the method of the same name, hence this->. Both ways of reading
        // must give the same order, ties included.
        EXPECT_EQ(names.join(","),
                  this->names(await(dao->listSalesFiltered(business, filter))).join(","));
    }
    const auto rows = await(dao->listSaleRowsFiltered(business, {}));
    // Row 0 is the later sale, so row 1 is the first of the tied ones.
    EXPECT_EQ(rows[1].createdAt, tie);
    EXPECT_EQ(rows[0].createdAt, tie.addSecs(1));
}

TEST_F(SaleQueriesTest, ListRowsFollowAChangeOfTheZoneFromTheNextReadOn) {
    // The instant that must not move. Only its display may change: on 1 May Berlin is two hours
    // ahead of UTC, 7200 seconds, and Kathmandu 5 hours 45 minutes, 20700 seconds.
    const int64_t s1 = hour(0).toSecsSinceEpoch();
    const auto oldestRowOf = [&] { return await(dao->listSaleRowsFiltered(business, {})).back(); };
    QTime inBerlin;
    {
        // Held in a block of its own, so that this zone scope has ended before the next one
        // begins.
        ZoneScope zone("Europe/Berlin");
        const QDateTime at = oldestRowOf().createdAt;
        EXPECT_EQ(at.toSecsSinceEpoch(), s1);
        EXPECT_EQ(at.offsetFromUtc(), 7200);
        inBerlin = at.time();
    }
    ZoneScope zone("Asia/Kathmandu");
    const QDateTime at = oldestRowOf().createdAt;
    EXPECT_EQ(at.toSecsSinceEpoch(), s1);
    EXPECT_EQ(at.offsetFromUtc(), 20700);
    EXPECT_EQ(at.time(), QDateTime::fromSecsSinceEpoch(s1, Qt::LocalTime).time());
    EXPECT_NE(at.time(), inBerlin);
}

// Each list row against the whole stored sale read the general way, with more cashiers and
// tables taking turns than a read keeps texts of, a refund, odd stored values, and reads
// again after a sale is added, one refunded and another filter read in between.
TEST_F(SaleQueriesTest, ListRowsCarryEachSalesOwnValuesHoweverTheyRepeat) {
    // 24 sales a minute apart, with cashiers repeating after 11 and tables after 10. The cycles
    // differ, so no pair of cashier and table comes twice, and a value carried over from a
    // neighbouring row would show.
    for (int i = 0; i < 24; ++i) {
        clock->set(hour(7).addSecs(60 * i));
        const QString id = sell({{item, 1, 10}}, 10, QStringLiteral("cashier-%1").arg(i % 11));
        exec("UPDATE sales SET table_name = ? WHERE id = ?",
             {QStringLiteral("Table %1").arg(i % 10), id});
    }
    const auto expectSameAsStored = [&](const SaleFilterArgs& filter) {
        const std::vector<SaleListRow> rows = await(dao->listSaleRowsFiltered(business, filter));
        const std::vector<Sale> sales = await(dao->listSalesFiltered(business, filter));
        // The loop indexes both lists by the same i, so equal lengths have to be settled first. A
        // failed ASSERT leaves only this lambda, not the test.
        ASSERT_EQ(rows.size(), sales.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const SaleListRow& r = rows[i];
            const Sale& s = sales[i];
            SCOPED_TRACE((nameOf(s.id()) + " " + s.saleNumber()).toStdString());
            EXPECT_EQ(r.id, s.id());
            EXPECT_EQ(r.saleNumber, s.saleNumber());
            EXPECT_EQ(r.businessId, s.businessId());
            EXPECT_EQ(r.totalAmount, s.totalAmount());
            EXPECT_EQ(r.discountAmount, s.discountAmount());
            EXPECT_EQ(r.serviceChargeAmount, s.serviceChargeAmount());
            EXPECT_EQ(r.taxAmount, s.taxAmount());
            EXPECT_EQ(r.finalAmount, s.finalAmount());
            EXPECT_EQ(r.paymentMethod, s.paymentMethod());
            EXPECT_EQ(r.createdAt, s.createdAt());
            // Comparing two QDateTime values compares instants, so the local time spec needs a
            // check of its own.
            EXPECT_EQ(r.createdAt.timeSpec(), Qt::LocalTime);
            EXPECT_EQ(r.refundedAt, s.refundedAt());
            EXPECT_EQ(r.paidAmount, s.paidAmount());
            EXPECT_EQ(r.balanceAmount, s.balanceAmount());
            EXPECT_EQ(r.paymentStatus, s.paymentStatus());
            EXPECT_EQ(r.orderStatus, s.orderStatus());
            EXPECT_EQ(r.tableName, s.diningTableName());
            EXPECT_EQ(r.saleType, s.saleType());
            EXPECT_EQ(r.userId, s.userId());
        }
    };
    expectSameAsStored({});
    // The same read again: whatever the first one kept must not alter the second.
    expectSameAsStored({});
    clock->set(hour(9));
    sell({{item, 1, 10}}, 10, QString("ann"));
    // S3 changes while its row has already been read several times; the next read without refunded
    // sales must leave it out.
    await(dao->refundSale(business, ids["S3"], std::nullopt));
    expectSameAsStored({.refunded = false});
    // A different filter between two equal ones, so that the rows of one cannot turn up in the
    // other.
    expectSameAsStored({.from = hour(1), .to = hour(8)});
    expectSameAsStored({.refunded = false});
    expectSameAsStored({});
    // Something other than a text where one is due (stored by hand, say) reads as an empty
    // text, as before; a missing cashier still reads as none.
    exec("UPDATE sales SET sale_type = x'00ff', user_id = x'01', table_name = 7 WHERE id = ?",
         {ids["S2"]});
    // Runs after the odd values are set, so S1 has no cashier at all while S2 has an unreadable
    // one; the two must stay distinguishable.
    exec("UPDATE sales SET user_id = NULL WHERE id = ?", {ids["S1"]});
    const std::vector<SaleListRow> rows = await(dao->listSaleRowsFiltered(business, {}));
    // S2 is the second oldest sale, hence second from the end in a list that runs newest first.
    const SaleListRow& s2 = rows[rows.size() - 2];
    ASSERT_EQ(s2.id, ids["S2"]);
    EXPECT_EQ(s2.saleType, QString());
    // Present but empty, unlike the nullopt of a missing cashier. The table name stored as the
    // number 7 is read as the text "7".
    EXPECT_EQ(s2.userId, std::optional<QString>(QString()));
    EXPECT_EQ(s2.tableName, std::optional<QString>(QStringLiteral("7")));
    EXPECT_EQ(rows.back().id, ids["S1"]);
    EXPECT_EQ(rows.back().userId, std::nullopt);
    EXPECT_EQ(rows.back().saleType, QStringLiteral("cash"));
}

TEST_F(SaleQueriesTest, PaymentLinesFollowTheirSalesNewestFirst) {
    // Reads the lines and checks them on the way: each split must belong to the sale it comes
    // with, and within one sale the split ids must rise.
    auto lines = [&](PaymentLineFilterArgs filter) {
        QStringList out;
        QString lastSale;
        QString lastSplit;
        for (const SaleSplitRecord& r : await(dao->listPaymentTransactionLines(business, filter))) {
            EXPECT_EQ(r.split.saleId(), r.sale.id());
            // Compares only with the line just before, which relies on the lines of one sale
            // standing together.
            if (r.sale.id() == lastSale) {
                EXPECT_LT(lastSplit, r.split.id());
            }
            lastSale = r.sale.id();
            lastSplit = r.split.id();
            out << nameOf(r.sale.id()) + ":" + r.split.methodName();
        }
        return out;
    };
    // S4 was all on credit: no split, no line. The open order has none either.
    QStringList all = lines({});
    // S5 gives two lines and S6, S3, S2 and S1 one each. The credit share of S3 has no line.
    EXPECT_EQ(all.size(), 6);
    EXPECT_EQ(all.first(), "S6:Cash");
    // The two lines of S5 follow their split ids, which the test does not know, so only their
    // number is checked.
    EXPECT_TRUE(all.filter("S5:").size() == 2);
    EXPECT_EQ(all.last(), "S1:Cash");
    // A method name of spaces counts as no filter. Otherwise the name is trimmed and then matched
    // with its case, so "cash" finds nothing.
    EXPECT_EQ(lines({.paymentMethodName = "   "}), all);
    EXPECT_EQ(lines({.paymentMethodName = "  Cash "}),
              (QStringList{"S6:Cash", "S5:Cash", "S3:Cash", "S2:Cash", "S1:Cash"}));
    EXPECT_EQ(lines({.paymentMethodName = "cash"}), QStringList{});
    // Hours 2 to 5 cover S3, S4 and S5, of which only S5 has no user; S2 lies before the range.
    // The result is sorted because the order of the two splits is not known.
    QStringList unstaffed = lines({.from = hour(2), .to = hour(5), .userId = "__null__"});
    unstaffed.sort();
    EXPECT_EQ(unstaffed, (QStringList{"S5:Card", "S5:Cash"}));
    EXPECT_EQ(lines({.userId = "ann", .refunded = false}), (QStringList{"S3:Cash", "S1:Cash"}));
}

TEST_F(SaleQueriesTest, OpenOrdersAreFoundByIdButNeverListed) {
    EXPECT_EQ(sale(ids["open"]).orderStatus(), "open");
    EXPECT_FALSE(await(dao->getById("nope")));

    Recorder<std::vector<Sale>> live;
    live.follow(dao->watchByBusiness(business));
    // The first list has to arrive before the next sale is made, or the check of the starting
    // state could see seven sales.
    ASSERT_TRUE(live.waitForCount(1));
    // Oldest first, the reverse of the filtered lists. The refunded S6 is included, the open order
    // is not.
    EXPECT_EQ(names(live.values.back()).join(","), "S1,S2,S3,S4,S5,S6");

    clock->set(hour(7));
    ids["S7"] = sell({{item, 2, 5}}, 10);
    // Waits until the latest list holds seven sales, however many lists arrive before it.
    EXPECT_TRUE(live.waitForLatest([&](const auto& list) { return list.size() == 7; }));
    EXPECT_EQ(names(live.values.back()).join(","), "S1,S2,S3,S4,S5,S6,S7");
    EXPECT_TRUE(live.errors.empty());
}

}  // namespace
