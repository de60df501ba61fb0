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
        auto at = [&](int hour) { clock->set(start.addSecs(3600 * hour)); };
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
        ids["S5"] = await(dao->completeSale({.businessId = business,
                                             .lines = {{item, 1, 10}},
                                             .payments = {{" Cash ", 4}, {"Card", 6}},
                                             .itemStatus = KitchenItemStatus::completed}));
        at(5);
        ids["S6"] = sell({{item, 1, 10}}, 10, QString("bob"));
        await(dao->refundSale(business, ids["S6"], std::nullopt));
        at(6);
        ids["open"] = openOrder({{item, 1, 10}});
        // Another business's sale never shows.
        const QString mine = business;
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
    QString nameOf(const QString& id) {
        for (const auto& [name, value] : ids) {
            if (value == id) return name;
        }
        return "?";
    }
    QDateTime hour(int h) { return hours.addSecs(3600 * h); }

    QString item;
    std::map<QString, QString> ids;
    QDateTime hours;
};

TEST_F(SaleQueriesTest, FilteredSalesAreClosedOnesNewestFirst) {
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
        EXPECT_EQ(names.join(","),
                  this->names(await(dao->listSalesFiltered(business, filter))).join(","));
    }
    const auto rows = await(dao->listSaleRowsFiltered(business, {}));
    EXPECT_EQ(rows[1].createdAt, tie);
    EXPECT_EQ(rows[0].createdAt, tie.addSecs(1));
}

TEST_F(SaleQueriesTest, ListRowsFollowAChangeOfTheZoneFromTheNextReadOn) {
    const int64_t s1 = hour(0).toSecsSinceEpoch();
    const auto oldestRowOf = [&] { return await(dao->listSaleRowsFiltered(business, {})).back(); };
    QTime inBerlin;
    {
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

TEST_F(SaleQueriesTest, PaymentLinesFollowTheirSalesNewestFirst) {
    auto lines = [&](PaymentLineFilterArgs filter) {
        QStringList out;
        QString lastSale;
        QString lastSplit;
        for (const SaleSplitRecord& r : await(dao->listPaymentTransactionLines(business, filter))) {
            EXPECT_EQ(r.split.saleId(), r.sale.id());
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
    EXPECT_EQ(all.size(), 6);
    EXPECT_EQ(all.first(), "S6:Cash");
    EXPECT_TRUE(all.filter("S5:").size() == 2);
    EXPECT_EQ(all.last(), "S1:Cash");
    EXPECT_EQ(lines({.paymentMethodName = "   "}), all);
    EXPECT_EQ(lines({.paymentMethodName = "  Cash "}),
              (QStringList{"S6:Cash", "S5:Cash", "S3:Cash", "S2:Cash", "S1:Cash"}));
    EXPECT_EQ(lines({.paymentMethodName = "cash"}), QStringList{});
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
    ASSERT_TRUE(live.waitForCount(1));
    EXPECT_EQ(names(live.values.back()).join(","), "S1,S2,S3,S4,S5,S6");

    clock->set(hour(7));
    ids["S7"] = sell({{item, 2, 5}}, 10);
    EXPECT_TRUE(live.waitForLatest([&](const auto& list) { return list.size() == 7; }));
    EXPECT_EQ(names(live.values.back()).join(","), "S1,S2,S3,S4,S5,S6,S7");
    EXPECT_TRUE(live.errors.empty());
}

}  // namespace
