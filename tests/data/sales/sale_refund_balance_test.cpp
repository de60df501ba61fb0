/*
 * Runs refunds and balance payments through SaleDao on a real database file, then the
 * balance_settlings functions that choose between competing payments of one sale. A test seeds
 * rows with the fixture's helpers, makes the call and reads back the sale, its payment splits, the
 * stock journal and the row counts. Refusal tests take writtenRows() after seeding and compare it
 * after the call, so that snapshot has to follow the last setup write. The later tests insert
 * payments by plain SQL under ids made by paymentId, as if another till had sent them, and then
 * run keepOneSettling inside a database job.
 */
#include <QUuid>
#include <set>

#include "core/database/daos/balance_settlings.h"
#include "core/utils/id_generator.h"
#include "core/utils/money_minor_units.h"
#include "sales_fixture.h"

namespace {

class RefundsAndBalances : public SalesFixture {
protected:
    // A credit sale of 20.00 with 5.00 paid now: balance 15.00.
    QString creditSale() {
        // The payments add up to the full 20.00, with "Credit" naming the part still owed, while
        // paidAmount says what was really received. Only the cash becomes a split row: later tests
        // find Cash 5.00 there and no Credit row, though the sale's method text names both.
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
    // 3 × 1.00 + 2.00 + 4.00 = 9.00, paid in full. One line oversells its product, one does not,
    // and one is a service without stock.
    const QString id = sell({{a, 3, 1.00}, {b, 1, 2.00}, {service, 1, 4.00}}, 9.00);
    EXPECT_EQ(stockOf(a), -2) << "sold below zero while selling out of stock is allowed";
    const Sale before = sale(id);

    // Moving an hour on separates the refund's time from the sale's; without it, a journal row
    // stamped with the sale's time would pass the checks below.
    clock->advance(3600 * 1000);
    await(dao->refundSale(business, id, QString("manager")));

    // The refund adds back what was sold, whatever the level was: -2 + 3 = 1 here, and 4 + 1 = 5
    // for the other product.
    EXPECT_EQ(stockOf(a), 1);
    EXPECT_EQ(stockOf(b), 5);
    EXPECT_EQ(stockOf(service), 0);
    for (const auto& [productId, quantity] : {std::pair{a, 3}, std::pair{b, 1}}) {
        const auto journal = adjustments(productId);
        // The journal comes in insertion order, so entry 0 is the sale's and entry 1 the refund's.
        // The size has to be asserted before entry 1 is read.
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
    // A refund is recorded by its time alone: the amounts, the status, the method text and the one
    // payment split keep describing the sale as it was made.
    EXPECT_DOUBLE_EQ(after.finalAmount(), before.finalAmount());
    EXPECT_DOUBLE_EQ(after.paidAmount(), before.paidAmount());
    EXPECT_EQ(after.paymentStatus(), before.paymentStatus());
    EXPECT_EQ(after.paymentMethod(), before.paymentMethod());
    EXPECT_EQ(splits(id).size(), 1u);

    // A second refund has to fail before it writes. Restocking twice would take the first product
    // from 1 to 4.
    const auto rows = writtenRows();
    EXPECT_EQ(failureOf(dao->refundSale(business, id, std::nullopt)),
              "Bad state: Sale already refunded");
    EXPECT_EQ(writtenRows(), rows);
    EXPECT_EQ(stockOf(a), 1);
}

TEST_F(RefundsAndBalances, ARefusedRefundChangesNothing) {
    const QString a = addProduct({.stock = 5});
    const QString gone = addProduct({.stock = 5});
    // The open order takes its unit from stock at once, so the first product stands at 5 - 1 - 2 =
    // 2 before any refund is tried.
    const QString openId = openOrder({{a, 1, 1.00}});
    const QString brokenId = sell({{a, 2, 1.00}, {gone, 1, 1.00}}, 3.00);
    // Moving the second product away after the sale makes the refund fail midway, when the first
    // item has already been restocked. That is what puts the rollback to the test.
    exec("UPDATE products SET business_id = 'elsewhere' WHERE id = ?", {gone});
    const QString stranger = addBusiness();

    // Each case is a label, the business asking, the sale and the expected message. A sale of
    // another business gets the same message as one that does not exist, so the answer does not
    // reveal it.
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
        // Had the first item's restock survived the failure, this would read 4.
        EXPECT_EQ(stockOf(a), 2) << "the restock of the first item was rolled back";
        EXPECT_FALSE(sale(brokenId).refundedAt());
    }
}

TEST_F(RefundsAndBalances, ABalanceIsSettledToTheCentInOneOrSeveralPayments) {
    const QString id = creditSale();
    EXPECT_DOUBLE_EQ(sale(id).balanceAmount(), 15.00);
    // The spaces around the method name are trimmed before it is stored, as the expected rows
    // below show.
    await(dao->clearBalance(business, {{" Cash ", 10.00}, {"Card", 5.00}}, id));
    Sale s = sale(id);
    EXPECT_DOUBLE_EQ(s.paidAmount(), 20.00);
    EXPECT_DOUBLE_EQ(s.balanceAmount(), 0);
    EXPECT_EQ(s.paymentStatus(), "paid");
    EXPECT_EQ(s.paymentMethod(), "Cash 5.00 · Credit 15.00") << "the sale's own text stays";
    std::vector<std::pair<QString, double>> stored;
    for (const SalePaymentSplit& split : splits(id))
        stored.emplace_back(split.methodName(), split.amount());
    // Sorting by name and then amount makes the comparison independent of the order in which
    // splits are returned. Cash 5.00 is the payment made at the sale; the other two are new.
    std::sort(stored.begin(), stored.end());
    const std::vector<std::pair<QString, double>> expected = {
        {"Card", 5.00}, {"Cash", 5.00}, {"Cash", 10.00}};
    EXPECT_EQ(stored, expected);

    // Amounts that round to the balance: the last split takes what is left.
    const QString other = creditSale();
    // In minor units 7.504 becomes 750, which leaves 1500 - 750 = 750 for the last split.
    await(dao->clearBalance(business, {{"Cash", 7.504}, {"Card", 7.496}}, other));
    double sum = 0;
    for (const SalePaymentSplit& split : splits(other)) {
        // Leaves out the payment made at the sale, known by its method and amount. The new cash
        // split is 7.50, so it is not mistaken for it.
        if (split.methodName() != "Cash" || split.amount() != 5.00) sum += split.amount();
    }
    EXPECT_DOUBLE_EQ(sum, 15.00);
}

TEST_F(RefundsAndBalances, ARefusedBalancePaymentWritesNothing) {
    const QString id = creditSale();
    const QString refunded = creditSale();
    await(dao->refundSale(business, refunded, std::nullopt));
    // 2 × 7.50 comes to 15.00, the same as the payment tried below, so the refusal is due to the
    // order being open and not to a wrong total.
    const QString openId = openOrder({{addProduct({.tracksStock = false}), 2, 7.50}});

    // The payments for a blank method (10 + 5) and a negative amount (20 - 5) both add up to the
    // balance of 15.00, so a check of the total alone would accept them. In the last case 0.004 is
    // above zero as a double but rounds to 0 minor units, and it is the rounded amount that has to
    // be positive.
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
        // Checked after every case, including those aimed at another sale: the balance of the sale
        // that can be paid must not move.
        EXPECT_DOUBLE_EQ(sale(id).balanceAmount(), 15.00);
    }
}

TEST_F(RefundsAndBalances, ANothingOwedSaleIsLeftAloneWithoutAnError) {
    const QString id = sell({{addProduct({.tracksStock = false}), 1, 3.00}}, 3.00);
    // Half a cent or less of balance is nothing in minor units.
    exec("UPDATE sales SET balance_amount = 0, sync_status = 'synced' WHERE id = ?", {id});
    const auto rows = writtenRows();
    // No payments, a blank method with a negative amount, and a well-formed payment. The first two
    // are errors on a sale that owes money, so their passing here shows that the zero balance is
    // noticed before the payments are checked.
    const std::vector<std::vector<PaymentSplitDraft>> attempts = {{}, {{"", -1}}, {{"Cash", 3}}};
    for (const auto& payments : attempts) {
        // An empty text from failureOf means that the call completed without an error.
        EXPECT_EQ(failureOf(dao->clearBalance(business, payments, id)), "");
    }
    EXPECT_EQ(writtenRows(), rows);
    EXPECT_EQ(splits(id).size(), 1u);
    // The row counts cannot show an update in place. The status was set to synced by hand above so
    // that a write marking the sale for sending again would be seen here.
    EXPECT_EQ(sale(id).syncStatus(), "synced");
}

TEST_F(RefundsAndBalances, ASettledBalancePaidASecondTimeWritesNothing) {
    const QString id = creditSale();
    await(dao->clearBalance(business, {{"Cash", 15}}, id));
    const auto rows = writtenRows();
    const size_t paid = splits(id).size();

    // The first payment brought the balance to zero, so repeating it ends quietly. Taken again, it
    // would have raised the paid amount from 20.00 to 35.00.
    EXPECT_EQ(failureOf(dao->clearBalance(business, {{"Cash", 15}}, id)), "");
    EXPECT_EQ(writtenRows(), rows);
    EXPECT_EQ(splits(id).size(), paid);
    EXPECT_DOUBLE_EQ(sale(id).paidAmount(), 20.00);
}

// Two tills may record one refund before either hears of the other: the rows they write
// for it are the same rows, named by the event, so the server keeps one.
TEST_F(RefundsAndBalances, ARefundWritesRowsNamedByTheEvent) {
    // Runs a query with one argument and returns its first column sorted, so that two id lists can
    // be compared without regard to row order.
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
    // The expected id is built from the reason, the sale and the sale item, in that order. None of
    // these depends on the device or the time, which is why two tills arrive at the same id;
    // changing a part or the order would break that.
    for (const QString& item : ids("SELECT id FROM sale_items WHERE sale_id = ?", sold))
        expected << eventRowId("sale_refund", {sold, item});
    expected.sort();
    // Comparing the whole lists also shows that there is exactly one refund row for each sale
    // item, two in this case.
    EXPECT_EQ(ids("SELECT id FROM stock_adjustments WHERE reason_code = ?", "sale_refund"),
              expected);
    EXPECT_EQ(stockOf(a), 10);
    EXPECT_EQ(stockOf(b), 10);
}

// The payments of one settling are one unit: their ids name the settling (its time and a
// key of its own) and their places in it, in the UUID form; another settling names its own.
TEST_F(RefundsAndBalances, ASettlingsPaymentsNameTheirSettling) {
    const QString credit = creditSale();
    const QString other = creditSale();
    // Read before the payments are made and compared with the time in their ids. The clock is not
    // advanced in this test, so both settlings fall on this moment.
    const int64_t at = clock->now().toMSecsSinceEpoch();
    await(dao->clearBalance(business, {{"Cash", 10}, {"Card", 5}}, credit));
    await(dao->clearBalance(business, {{"Cash", 15}}, other));

    // Checks the form of each payment id of a sale, 36 lower-case characters that parse as a UUID,
    // and returns what can be read from those that belong to a settling. The payment made at the
    // sale passes the form check but yields nothing to return.
    auto settlingPayments = [this](const QString& sale) {
        std::vector<balance_settlings::SettlingPayment> out;
        for (const SalePaymentSplit& split : splits(sale)) {
            EXPECT_EQ(split.id().size(), 36);
            EXPECT_EQ(split.id(), split.id().toLower());
            EXPECT_FALSE(QUuid(split.id()).isNull());
            if (auto read = balance_settlings::readPaymentId(split.id())) out.push_back(*read);
        }
        return out;
    };
    const auto settled = settlingPayments(credit);
    ASSERT_EQ(settled.size(), 2u) << "the payment made at the sale is no settling's";
    // Payments of one settling share its key and differ by place. The places are compared as a set
    // because the order of the splits is not relied on.
    EXPECT_EQ(settled[0].settling, settled[1].settling);
    EXPECT_EQ(settled[0].atMs, at);
    std::set<int> places = {settled[0].position, settled[1].position};
    EXPECT_EQ(places, (std::set<int>{0, 1}));
    const auto alone = settlingPayments(other);
    ASSERT_EQ(alone.size(), 1u);
    // Both settlings were made at the same clock time, so it is the key that tells them apart.
    EXPECT_NE(alone[0].settling, settled[0].settling);

    // Round trips, the last place included; ids of other forms are no settling's.
    const balance_settlings::Settling s{at, 0x2a5f00c0ffee1234ull};
    // Places count from zero, so the last usable one is kMostPayments - 1.
    for (int place : {0, 1, 255, balance_settlings::kMostPayments - 1}) {
        const auto read = balance_settlings::readPaymentId(balance_settlings::paymentId(s, place));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->position, place);
        EXPECT_EQ(read->atMs, at);
    }
    // The first two ids have the UUID form too, so reading has to recognise more than the form. It
    // is also strict about case: a valid payment id in capitals is refused.
    for (const QString& id : {generateUuid(), eventRowId("balance_payment", {credit, "0"}),
                              balance_settlings::paymentId(s, 0).toUpper(), QString("pay-1")}) {
        EXPECT_FALSE(balance_settlings::readPaymentId(id)) << id.toStdString();
    }
}

// A sale that holds the payments of two settlings of its balance (the other till's came
// with a pull) keeps the earlier settling whole and sets the other's payments aside, with
// a deletion of each for the server; a second look changes nothing.
TEST_F(RefundsAndBalances, OfTwoSettlingsOfOneBalanceTheEarlierIsKept) {
    // One contest over a balance of 15.00: `here` is paid through the DAO, `there` is inserted as
    // rows. A positive thereAfterMs makes the other settling later, so ours is kept; a negative
    // one reverses that.
    struct Case {
        const char* label;
        std::vector<PaymentSplitDraft> here;
        std::vector<std::pair<QString, int64_t>> there;  // method, minor units
        int64_t thereAfterMs;                            // the other settling's time from ours
        bool hereKept;
    };
    // The two sides have different numbers of payments in each case, so the count returned shows
    // which side was set aside.
    const Case cases[] = {
        {"one here, two there later", {{"Cash", 15}}, {{"Card", 750}, {"Card", 750}}, 1000, true},
        {"one here, two there earlier",
         {{"Cash", 15}},
         {{"Card", 750}, {"Card", 750}},
         -1000,
         false},
        {"two here, three there later",
         {{"Cash", 10}, {"Card", 5}},
         {{"Card", 500}, {"Card", 500}, {"Cash", 500}},
         5,
         true},
        {"two here, three there earlier",
         {{"Cash", 10}, {"Card", 5}},
         {{"Card", 500}, {"Card", 500}, {"Cash", 500}},
         -5,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString credit = creditSale();
        await(dao->clearBalance(business, c.here, credit));
        QStringList here;
        for (const SalePaymentSplit& split : splits(credit)) {
            // Skips the payment made at the sale, whose id does not read as a settling's. It takes
            // no part in the contest and stays in either outcome.
            if (balance_settlings::readPaymentId(split.id())) here << split.id();
        }
        // One Settling for the whole other side: its payments share the time and key and take
        // their places from the loop index.
        const balance_settlings::Settling there{clock->now().toMSecsSinceEpoch() + c.thereAfterMs,
                                                0x1234};
        QStringList thereIds;
        for (size_t i = 0; i < c.there.size(); ++i) {
            thereIds << balance_settlings::paymentId(there, int(i));
            // The rows go in as synced because the server already has them. The amount column
            // holds minor units, unlike split.amount(), which gives 7.50 for 750.
            exec(
                "INSERT INTO sale_payment_splits (id, sale_id, method_name, amount, sync_status) "
                "VALUES (?, ?, ?, ?, 'synced')",
                {thereIds.back(), credit, c.there[i].first, c.there[i].second});
        }
        const QStringList& kept = c.hereKept ? here : thereIds;
        const QStringList& asideIds = c.hereKept ? thereIds : here;

        const int setAside = run([this, credit](DbSession& s) {
            return balance_settlings::keepOneSettling(s, business, credit, clock->now());
        });
        // keepOneSettling returns how many payments it set aside, not how many it kept.
        EXPECT_EQ(setAside, asideIds.size());
        if (!c.hereKept) {
            // Not sent yet: they stay among the sale's rows for their push, out of its
            // payments, and go once sent.
            EXPECT_EQ(run([credit](DbSession& s) {
                          return s.selectInt(
                              "SELECT COUNT(*) FROM sale_payment_splits WHERE sale_id = ?",
                              {credit});
                      }),
                      int64_t(1 + here.size() + thereIds.size()));
            // splits() leaves out payments that are set aside although their rows are still in the
            // table. With two here and three there, the table holds 1 + 2 + 3 = 6 rows and the
            // sale shows 4 payments.
            EXPECT_EQ(splits(credit).size(), size_t(1 + thereIds.size()));
            // Stands for the push having gone through. The next look then removes these rows and
            // counts them once more, so it returns the same number as the first.
            for (const QString& id : here) {
                exec("UPDATE sale_payment_splits SET sync_status = 'synced' WHERE id = ?", {id});
            }
            EXPECT_EQ(run([this, credit](DbSession& s) {
                          return balance_settlings::keepOneSettling(s, business, credit,
                                                                    clock->now());
                      }),
                      asideIds.size());
        }
        // Adding up in minor units keeps the comparison exact: 500 + 1500 = 2000. With both
        // settlings counted it would be 3500.
        int64_t sum = 0;
        QStringList left;
        for (const SalePaymentSplit& split : splits(credit)) {
            sum += toMinorUnits(split.amount());
            if (balance_settlings::readPaymentId(split.id())) left << split.id();
        }
        EXPECT_EQ(sum, 2000) << "5.00 at the sale and one settling of 15.00";
        left.sort();
        QStringList keptSorted = kept;
        keptSorted.sort();
        EXPECT_EQ(left, keptSorted);
        // Either settling pays the whole balance, so the sale's own figures are the same whichever
        // is kept.
        EXPECT_DOUBLE_EQ(sale(credit).balanceAmount(), 0);
        EXPECT_DOUBLE_EQ(sale(credit).paidAmount(), 20);

        const auto aside =
            run([credit](DbSession& s) { return balance_settlings::setAsidePayments(s, credit); });
        ASSERT_EQ(aside.size(), size_t(asideIds.size()));
        int64_t asideSum = 0;
        for (const auto& payment : aside) {
            EXPECT_TRUE(asideIds.contains(payment.id)) << payment.id.toStdString();
            asideSum += toMinorUnits(payment.amount);
        }
        EXPECT_EQ(asideSum, 1500) << "the other settling's money is kept in sight";
        // One pending deletion for each payment set aside, and no second one for those that were
        // looked at twice.
        for (const QString& id : asideIds) {
            EXPECT_EQ(run([id](DbSession& s) {
                          return s.selectInt(
                              "SELECT COUNT(*) FROM sync_tombstones WHERE target_table = "
                              "'sale_payment_splits' AND target_row_id = ? AND sync_status = "
                              "'pending'",
                              {id});
                      }),
                      1);
        }

        // The counts include sync_tombstones, so a repeated deletion would show here as well as in
        // the returned number.
        const auto rows = writtenRows();
        EXPECT_EQ(run([this, credit](DbSession& s) {
                      return balance_settlings::keepOneSettling(s, business, credit, clock->now());
                  }),
                  0);
        EXPECT_EQ(writtenRows(), rows);
        clock->advance(60 * 1000);
    }
}

// Of two closings of one order, the earlier is kept even when it paid less than the order
// came to (it grew on the till whose closing is set aside): the sale owes the rest, under
// the kept closing's method. A balance paid then stands and names itself; another till's
// payment of the same balance competes with it, and the later is set aside.
TEST_F(RefundsAndBalances, AKeptClosingThatPaysLessLeavesABalanceThatCanBePaid) {
    using balance_settlings::SettlingKind;
    // 3 × 10.00, so the order comes to 30.00 and the closing here pays all of it.
    const QString order = openOrder({{addProduct({.tracksStock = false}), 3, 10.00}});
    await(dao->closeOpenOrder(business, {{"Cash", 30}}, order));
    const int64_t at = clock->now().toMSecsSinceEpoch();
    // Inserts one synced payment of the given time and kind, as another till would have written
    // it, and settles the contest at once. Returns the number of payments set aside.
    const auto arrives = [&](int64_t atMs, SettlingKind kind, const QString& method,
                             int64_t minor) {
        exec(
            "INSERT INTO sale_payment_splits (id, sale_id, method_name, amount, sync_status) "
            "VALUES (?, ?, ?, ?, 'synced')",
            {balance_settlings::paymentId({atMs, 5, kind}, 0), order, method, minor});
        return run([this, order](DbSession& s) {
            return balance_settlings::keepOneSettling(s, business, order, clock->now());
        });
    };
    // Puts the paid amount, balance, status, method text and sorted payments into one string, so
    // that a single comparison covers the whole state of the sale.
    const auto facts = [this, order] {
        const Sale held = sale(order);
        QStringList payments;
        for (const SalePaymentSplit& split : splits(order))
            payments << QStringLiteral("%1 %2").arg(split.methodName()).arg(split.amount());
        payments.sort();
        return QStringLiteral("%1|%2|%3|%4|%5")
            .arg(held.paidAmount())
            .arg(held.balanceAmount())
            .arg(held.paymentStatus(), held.paymentMethod(), payments.join(','));
    };

    // The closing that arrives is a minute earlier but pays only 20.00. The 30.00 paid here is set
    // aside, and the sale is left owing 30 - 20 = 10.
    EXPECT_EQ(arrives(at - 60000, SettlingKind::closing, "Card", 2000), 1);
    EXPECT_EQ(facts(), "20|10|partial|Card|Card 20");
    // A balance of another kind than a closing: the earlier closing has no say over it.
    clock->advance(60 * 1000);
    await(dao->clearBalance(business, {{"Cash", 10}}, order));
    EXPECT_EQ(facts(), "30|0|paid|Card 20.00 \u00B7 Cash 10.00|Card 20,Cash 10");
    // The closing is earlier than this balance payment, yet nothing is set aside: settlings
    // compete only with others of their own kind.
    EXPECT_EQ(run([this, order](DbSession& s) {
                  return balance_settlings::keepOneSettling(s, business, order, clock->now());
              }),
              0);
    // This one is of the same kind and a second later than the payment made here, so it loses and
    // the sale's figures stay as they were.
    EXPECT_EQ(arrives(clock->now().toMSecsSinceEpoch() + 1000, SettlingKind::balance, "Card", 1000),
              1);
    EXPECT_EQ(facts(), "30|0|paid|Card 20.00 \u00B7 Cash 10.00|Card 20,Cash 10");
    const auto aside =
        run([order](DbSession& s) { return balance_settlings::setAsidePayments(s, order); });
    // Both contests left one loser, and the list gives the closing's before the balance's. The
    // size is asserted because the entries are read by index.
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_EQ(aside[0].methodName, "Cash") << "the closing made here";
    EXPECT_DOUBLE_EQ(aside[0].amount, 30);
    EXPECT_EQ(aside[1].methodName, "Card") << "the other till's payment of the balance";
}

// Settlings of the same moment: the one with the smaller key is kept, whichever device
// looks; a sale of another business is left alone.
TEST_F(RefundsAndBalances, SettlingsOfOneMomentAreOrderedByTheirKeys) {
    const QString credit = creditSale();
    const int64_t at = clock->now().toMSecsSinceEpoch();
    // Same time and same place, so only the keys 7 and 8 can decide.
    const QString low = balance_settlings::paymentId({at, 7}, 0);
    const QString high = balance_settlings::paymentId({at, 8}, 0);
    // The higher key is inserted first, so keeping the first row found would give the wrong
    // answer.
    for (const QString& id : {high, low}) {
        exec(
            "INSERT INTO sale_payment_splits (id, sale_id, method_name, amount) VALUES (?, ?, "
            "'Cash', 1500)",
            {id, credit});
    }
    // The payments were inserted directly and did not touch the sale, so its figures are set by
    // hand to those of a settled one.
    exec("UPDATE sales SET balance_amount = 0, paid_amount = final_amount WHERE id = ?", {credit});
    EXPECT_EQ(run([credit](DbSession& s) {
                  return balance_settlings::keepOneSettling(s, "another-business", credit,
                                                            s.clock().now());
              }),
              0);
    // The payment made at the sale and both settlings are still there, as the sale does not belong
    // to the business named.
    EXPECT_EQ(splits(credit).size(), 3u);
    // The form that goes over a whole business returns the ids of the sales it changed instead of
    // a number of payments.
    EXPECT_EQ(run([this, credit](DbSession& s) {
                  return balance_settlings::keepOneSettlingOfEachSale(s, business, s.clock().now());
              }),
              QStringList{credit});
    QStringList ids;
    for (const SalePaymentSplit& split : splits(credit)) ids << split.id();
    EXPECT_TRUE(ids.contains(low));
    EXPECT_FALSE(ids.contains(high));
}

}  // namespace
