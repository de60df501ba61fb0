#include <QUuid>

#include "core/utils/id_generator.h"
#include "sales_fixture.h"

namespace {

class RefundsAndBalances : public SalesFixture {
protected:
    // A credit sale of 20.00 with 5.00 paid now: balance 15.00.
    QString creditSale() {
        return await(dao->completeSale({.businessId = business,
                                        .lines = {{addProduct({.tracksStock = false}), 1, 20.00}},
                                        .payments = {{"Cash", 5}, {"Credit", 15}},
                                        .itemStatus = KitchenItemStatus::completed,
                                        .paidAmount = 5,
                                        .saleType = "credit"}));
    }
};

TEST_F(RefundsAndBalances, ARefundGivesTrackedStockBackAndMarksTheSale) {
    const QString a = addProduct({.name = "A", .stock = 1});
    const QString b = addProduct({.name = "B", .stock = 5});
    const QString service = addProduct({.name = "Fitting", .stock = 0, .isService = true});
    const QString id = sell({{a, 3, 1.00}, {b, 1, 2.00}, {service, 1, 4.00}}, 9.00);
    EXPECT_EQ(stockOf(a), -2) << "sold below zero while selling out of stock is allowed";
    const Sale before = sale(id);

    clock->advance(3600 * 1000);
    await(dao->refundSale(business, id, QString("manager")));

    EXPECT_EQ(stockOf(a), 1);
    EXPECT_EQ(stockOf(b), 5);
    EXPECT_EQ(stockOf(service), 0);
    for (const auto& [productId, quantity] : {std::pair{a, 3}, std::pair{b, 1}}) {
        const auto journal = adjustments(productId);
        ASSERT_EQ(journal.size(), 2u);
        EXPECT_EQ(journal[1].quantityDelta(), quantity);
        EXPECT_EQ(journal[1].reasonCode(), "sale_refund");
        EXPECT_EQ(journal[1].note(), "Refund sale #" + before.saleNumber());
        EXPECT_EQ(journal[1].userId(), QString("manager"));
        EXPECT_EQ(journal[1].createdAt(), clock->now());
    }
    EXPECT_TRUE(adjustments(service).empty());

    const Sale after = sale(id);
    EXPECT_EQ(after.refundedAt(), clock->now());
    EXPECT_DOUBLE_EQ(after.finalAmount(), before.finalAmount());
    EXPECT_DOUBLE_EQ(after.paidAmount(), before.paidAmount());
    EXPECT_EQ(after.paymentStatus(), before.paymentStatus());
    EXPECT_EQ(after.paymentMethod(), before.paymentMethod());
    EXPECT_EQ(splits(id).size(), 1u);

    const auto rows = writtenRows();
    EXPECT_EQ(failureOf(dao->refundSale(business, id, std::nullopt)),
              "Bad state: Sale already refunded");
    EXPECT_EQ(writtenRows(), rows);
    EXPECT_EQ(stockOf(a), 1);
}

TEST_F(RefundsAndBalances, ARefusedRefundChangesNothing) {
    const QString a = addProduct({.stock = 5});
    const QString gone = addProduct({.stock = 5});
    const QString openId = openOrder({{a, 1, 1.00}});
    const QString brokenId = sell({{a, 2, 1.00}, {gone, 1, 1.00}}, 3.00);
    exec("UPDATE products SET business_id = 'elsewhere' WHERE id = ?", {gone});
    const QString stranger = addBusiness();

    const std::vector<std::tuple<const char*, QString, QString, QString>> cases = {
        {"missing", business, "nope", "Bad state: Sale not found"},
        {"another business", stranger, brokenId, "Bad state: Sale not found"},
        {"open order", business, openId,
         "Bad state: Open orders must be paid and closed, not refunded"},
        {"a product gone from the business", business, brokenId,
         "Bad state: Invalid product " + gone},
    };
    const auto rows = writtenRows();
    for (const auto& [label, businessId, saleId, message] : cases) {
        SCOPED_TRACE(label);
        EXPECT_EQ(failureOf(dao->refundSale(businessId, saleId, std::nullopt)), message);
        EXPECT_EQ(writtenRows(), rows);
        EXPECT_EQ(stockOf(a), 2) << "the restock of the first item was rolled back";
        EXPECT_FALSE(sale(brokenId).refundedAt());
    }
}

TEST_F(RefundsAndBalances, ABalanceIsSettledToTheCentInOneOrSeveralPayments) {
    const QString id = creditSale();
    EXPECT_DOUBLE_EQ(sale(id).balanceAmount(), 15.00);
    await(dao->clearBalance(business, {{" Cash ", 10.00}, {"Card", 5.00}}, id));
    Sale s = sale(id);
    EXPECT_DOUBLE_EQ(s.paidAmount(), 20.00);
    EXPECT_DOUBLE_EQ(s.balanceAmount(), 0);
    EXPECT_EQ(s.paymentStatus(), "paid");
    EXPECT_EQ(s.paymentMethod(), "Cash 5.00 · Credit 15.00") << "the sale's own text stays";
    std::vector<std::pair<QString, double>> stored;
    for (const SalePaymentSplit& split : splits(id))
        stored.emplace_back(split.methodName(), split.amount());
    std::sort(stored.begin(), stored.end());
    const std::vector<std::pair<QString, double>> expected = {
        {"Card", 5.00}, {"Cash", 5.00}, {"Cash", 10.00}};
    EXPECT_EQ(stored, expected);

    // Amounts that round to the balance: the last split takes what is left.
    const QString other = creditSale();
    await(dao->clearBalance(business, {{"Cash", 7.504}, {"Card", 7.496}}, other));
    double sum = 0;
    for (const SalePaymentSplit& split : splits(other)) {
        if (split.methodName() != "Cash" || split.amount() != 5.00) sum += split.amount();
    }
    EXPECT_DOUBLE_EQ(sum, 15.00);
}

TEST_F(RefundsAndBalances, ARefusedBalancePaymentWritesNothing) {
    const QString id = creditSale();
    const QString refunded = creditSale();
    await(dao->refundSale(business, refunded, std::nullopt));
    const QString openId = openOrder({{addProduct({.tracksStock = false}), 2, 7.50}});

    const std::vector<std::tuple<const char*, QString, std::vector<PaymentSplitDraft>, QString>>
        cases = {
            {"missing", "nope", {{"Cash", 15}}, "Bad state: Sale not found"},
            {"open order",
             openId,
             {{"Cash", 15}},
             "Bad state: Open orders are paid when they are closed"},
            {"refunded sale",
             refunded,
             {{"Cash", 15}},
             "Bad state: Refunded sales cannot be settled"},
            {"no payment",
             id,
             {},
             "Invalid argument(s): At least one payment allocation is required"},
            {"blank method",
             id,
             {{"Cash", 10}, {" ", 5}},
             "Invalid argument(s): Payment method name required"},
            {"negative amount",
             id,
             {{"Cash", 20}, {"Card", -5}},
             "Invalid argument(s): Payment amounts must be greater than zero"},
            {"a cent short",
             id,
             {{"Cash", 10}, {"Card", 4.99}},
             "Invalid argument(s): Payment total (14.99) must equal balance (15.00)"},
            {"a remainder below one cent",
             id,
             {{"Cash", 15.004}, {"Card", 0.004}},
             "Invalid argument(s): Payment amounts must be greater than zero"},
        };
    const auto rows = writtenRows();
    for (const auto& [label, saleId, payments, message] : cases) {
        SCOPED_TRACE(label);
        EXPECT_EQ(failureOf(dao->clearBalance(business, payments, saleId)), message);
        EXPECT_EQ(writtenRows(), rows);
        EXPECT_DOUBLE_EQ(sale(id).balanceAmount(), 15.00);
    }
}

TEST_F(RefundsAndBalances, ANothingOwedSaleIsLeftAloneWithoutAnError) {
    const QString id = sell({{addProduct({.tracksStock = false}), 1, 3.00}}, 3.00);
    // Half a cent or less of balance is nothing in minor units.
    exec("UPDATE sales SET balance_amount = 0, sync_status = 'synced' WHERE id = ?", {id});
    const auto rows = writtenRows();
    const std::vector<std::vector<PaymentSplitDraft>> attempts = {{}, {{"", -1}}, {{"Cash", 3}}};
    for (const auto& payments : attempts) {
        EXPECT_EQ(failureOf(dao->clearBalance(business, payments, id)), "");
    }
    EXPECT_EQ(writtenRows(), rows);
    EXPECT_EQ(splits(id).size(), 1u);
    EXPECT_EQ(sale(id).syncStatus(), "synced");
}

TEST_F(RefundsAndBalances, ASettledBalancePaidASecondTimeWritesNothing) {
    const QString id = creditSale();
    await(dao->clearBalance(business, {{"Cash", 15}}, id));
    const auto rows = writtenRows();
    const size_t paid = splits(id).size();

    EXPECT_EQ(failureOf(dao->clearBalance(business, {{"Cash", 15}}, id)), "");
    EXPECT_EQ(writtenRows(), rows);
    EXPECT_EQ(splits(id).size(), paid);
    EXPECT_DOUBLE_EQ(sale(id).paidAmount(), 20.00);
}

// Two tills may record one refund or one settling before either hears of the other: the
// rows they write for it are the same rows, named by the event, so the server keeps one.
TEST_F(RefundsAndBalances, ARefundAndASettlingWriteRowsNamedByTheEvent) {
    auto ids = [this](const QString& sql, const QString& arg) {
        return run([sql, arg](DbSession& s) {
            QStringList out;
            for (const ResultRow& row : s.select(sql, {arg}))
                out << std::get<QString>(row.values()[0]);
            out.sort();
            return out;
        });
    };
    const QString a = addProduct({.stock = 10});
    const QString b = addProduct({.stock = 10});
    const QString sold = sell({{a, 2, 1.00}, {b, 1, 1.00}}, 3.00);
    await(dao->refundSale(business, sold, std::nullopt));
    QStringList expected;
    for (const QString& item : ids("SELECT id FROM sale_items WHERE sale_id = ?", sold))
        expected << eventRowId("sale_refund", {sold, item});
    expected.sort();
    EXPECT_EQ(ids("SELECT id FROM stock_adjustments WHERE reason_code = ?", "sale_refund"),
              expected);
    EXPECT_EQ(stockOf(a), 10);
    EXPECT_EQ(stockOf(b), 10);

    const QString credit = creditSale();
    await(dao->clearBalance(business, {{"Cash", 10}, {"Card", 5}}, credit));
    QStringList settled;
    for (int i = 0; i < 2; ++i) {
        const QString id = eventRowId("balance_payment", {credit, QString::number(i)});
        EXPECT_EQ(id.size(), 36);
        EXPECT_EQ(id, id.toLower());
        EXPECT_EQ(QUuid(id).version(), QUuid::Sha1);
        settled << id;
    }
    settled.sort();
    QStringList stored = ids("SELECT id FROM sale_payment_splits WHERE sale_id = ?", credit);
    for (const QString& id : settled) EXPECT_TRUE(stored.contains(id)) << id.toStdString();
    EXPECT_NE(eventRowId("balance_payment", {credit, "0"}),
              eventRowId("balance_payment", {sold, "0"}));
}

}  // namespace
