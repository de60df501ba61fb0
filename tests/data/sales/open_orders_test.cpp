/*
 * Follows open orders from creation to payment through the DAO: adding lines, changing a quantity,
 * removing an item and closing. Successful edits are checked by their effects on the items, the
 * stock, the adjustment journal and the sale's recomputed totals. Refused edits are checked by
 * their message and against a snapshot of writtenRows taken beforehand, so a half-done edit would
 * show. The last test calls the reconciling step directly under different business settings.
 */
#include "core/errors/insufficient_stock_exception.h"
#include "sales_fixture.h"

namespace {

// SetUp gives a business with charges; tests that need other settings replace `business` before
// adding products and orders.
class OpenOrders : public SalesFixture {
protected:
    void SetUp() override {
        SalesFixture::SetUp();
        // 10 % service charge and 5 % tax, so every edit has totals to reconcile.
        business = addBusiness({.serviceChargePercent = 10, .taxPercent = 5});
    }
    // Returns a reference into the vector passed in, so copy what is needed before a temporary
    // vector goes away. A missing product raises, which fails the test instead of handing back a
    // wrong item.
    const SaleItem& itemOf(const std::vector<SaleItem>& all, const QString& productId) {
        for (const SaleItem& i : all) {
            if (i.productId() == productId) return i;
        }
        throw std::runtime_error("no such item");
    }
    // Reads the sale anew and also holds it to the rule of an unpaid order: nothing paid, and a
    // balance equal to the final amount.
    void expectTotals(const QString& saleId, double subtotal, double service, double tax,
                      double final) {
        const Sale s = sale(saleId);
        EXPECT_DOUBLE_EQ(s.totalAmount(), subtotal);
        EXPECT_DOUBLE_EQ(s.serviceChargeAmount(), service);
        EXPECT_DOUBLE_EQ(s.taxAmount(), tax);
        EXPECT_DOUBLE_EQ(s.finalAmount(), final);
        EXPECT_DOUBLE_EQ(s.balanceAmount(), final);
        EXPECT_DOUBLE_EQ(s.paidAmount(), 0);
        EXPECT_EQ(s.paymentStatus(), "unpaid");
    }
};

TEST_F(OpenOrders, AnOrderIsBornUnpaidAndGrowsWithReconciledTotals) {
    const QString soup = addProduct({.name = "Soup", .stock = 5});
    // The caller's figures stand at creation; only an edit reconciles.
    const QString id = openOrder({{soup, 2, 5.00}}, 0, 1.00, 0.55);
    Sale s = sale(id);
    EXPECT_EQ(s.paymentMethod(), "Pending");
    EXPECT_EQ(s.orderStatus(), "open");
    EXPECT_EQ(s.diningTableName(), QString("Patio"));
    EXPECT_EQ(s.diningTableNumber(), 4);
    EXPECT_TRUE(splits(id).empty());
    expectTotals(id, 10.00, 1.00, 0.55, 11.55);
    EXPECT_EQ(items(id)[0].itemStatus(), "new");

    // The leading true asks for the stock check. The price differs from the first line's 5.00,
    // which shows that the new item keeps its own.
    await(dao->addItemsToOpenOrder(true, business, {{soup, 1, 4.00}}, id, QString("waiter")));
    const auto all = items(id);
    ASSERT_EQ(all.size(), 2u) << "the same product again is a new item";
    EXPECT_EQ(all[1].quantity(), 1);
    EXPECT_DOUBLE_EQ(all[1].price(), 4.00);
    EXPECT_EQ(all[1].itemStatus(), "new");
    EXPECT_EQ(stockOf(soup), 2);
    const auto journal = adjustments(soup);
    // One entry from opening the order, one from the addition.
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[1].quantityDelta(), -1);
    EXPECT_EQ(journal[1].note(), "Added to order #" + s.saleNumber());
    EXPECT_EQ(journal[1].userId(), QString("waiter"));
    // 14.00, service 1.40, tax 5 % of 15.40 = 0.77.
    expectTotals(id, 14.00, 1.40, 0.77, 16.17);
}

// Lines are checked in their order and the first bad one names the error, so a foreign product
// ahead of a zero line is reported as the product. Good lines before the bad one must leave no
// trace.
TEST_F(OpenOrders, AddingItemsIsRefusedWholeOrNotAtAll) {
    const QString soup = addProduct({.name = "Soup", .stock = 10});
    const QString last = addProduct({.name = "Cake", .stock = 1});
    const QString gone = addProduct({.name = "Fish", .isAvailable = false});
    const QString foreign = addProduct({}, addBusiness());
    const QString id = openOrder({{soup, 1, 5.00}});
    const QString closed = sell({{soup, 1, 5.00}}, 5.00);
    using Case = std::tuple<const char*, QString, std::vector<SaleLineDraft>, QString>;
    // Quantities are judged line by line: 2 and -1 sum to 1 and are still refused.
    const std::vector<Case> cases = {
        {"missing order", "nope", {{soup, 1, 1}}, "Bad state: Order not found"},
        {"closed order",
         closed,
         {{soup, 1, 1}},
         "Bad state: Only open orders can receive more items"},
        {"no lines", id, {}, "Invalid argument(s): No items selected"},
        {"zero",
         id,
         {{soup, 0, 1}},
         "Invalid argument(s): Item quantity must be greater than zero"},
        {"a negative line inside a positive sum",
         id,
         {{soup, 2, 1}, {soup, -1, 1}},
         "Invalid argument(s): Item quantity must be greater than zero"},
        {"foreign product after a good line",
         id,
         {{soup, 1, 1}, {foreign, 1, 1}},
         "Bad state: Invalid product " + foreign},
        {"foreign product before a zero line",
         id,
         {{foreign, 1, 1}, {soup, 0, 1}},
         "Bad state: Invalid product " + foreign},
        {"unavailable before a negative line",
         id,
         {{gone, 1, 1}, {soup, -1, 1}},
         "Bad state: Fish is no longer available"},
        {"unavailable", id, {{gone, 1, 1}}, "Bad state: Fish is no longer available"},
        {"short stock",
         id,
         {{soup, 1, 1}, {last, 2, 1}},
         "Insufficient stock for \"Cake\": available 1, requested 2"},
    };
    // Taken after all the setup, so that a difference can come only from the refused calls.
    const auto rows = writtenRows();
    for (const auto& [label, saleId, lines, message] : cases) {
        SCOPED_TRACE(label);
        EXPECT_EQ(failureOf(dao->addItemsToOpenOrder(true, business, lines, saleId, std::nullopt)),
                  message);
        EXPECT_EQ(writtenRows(), rows);
        // 10 in stock, less one for the open order and one for the closed sale.
        EXPECT_EQ(stockOf(soup), 8);
    }
    // Selling out of stock allowed: the same short line goes through.
    await(dao->addItemsToOpenOrder(false, business, {{last, 2, 1}}, id, std::nullopt));
    // One in stock less two: the count may go below zero when the check is off.
    EXPECT_EQ(stockOf(last), -1);
}

TEST_F(OpenOrders, ChangingAQuantityMovesStockBothWays) {
    const QString soup = addProduct({.name = "Soup", .stock = 4});
    const QString id = openOrder({{soup, 3, 2.00}});
    const QString itemId = items(id)[0].id();
    EXPECT_EQ(stockOf(soup), 1);

    // More than the stock can give is refused whatever the selling rule.
    try {
        // Only the increase is asked of the stock: going from 3 to 5 needs 2 more while 1 is left,
        // hence requested 2 and not 5.
        await(dao->updateOpenOrderItemQuantity(business, itemId, 5, id, std::nullopt));
        FAIL() << "raised beyond stock";
    } catch (const InsufficientStockException& e) {
        EXPECT_EQ(e.available(), 1);
        EXPECT_EQ(e.requested(), 2);
    }

    // Lowering 3 to 1 returns 2, so stock goes from 1 to 3 and the journal delta is positive.
    await(dao->updateOpenOrderItemQuantity(business, itemId, 1, id, QString("waiter")));
    EXPECT_EQ(items(id)[0].quantity(), 1);
    EXPECT_DOUBLE_EQ(items(id)[0].total(), 2.00);
    EXPECT_EQ(stockOf(soup), 3);
    const auto journal = adjustments(soup);
    // The refused increase left no entry: these are the opening and this edit.
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[1].quantityDelta(), 2);
    EXPECT_EQ(journal[1].reasonCode(), "pos_sale");
    EXPECT_EQ(journal[1].note(), "Edited order #" + sale(id).saleNumber());
    // Service is 10 % of 2.00 = 0.20, tax 5 % of 2.20 = 0.11.
    expectTotals(id, 2.00, 0.20, 0.11, 2.31);

    // The same quantity again: nothing written, nothing reconciled.
    exec("UPDATE sales SET sync_status = 'synced' WHERE id = ?", {id});
    // Both rows are marked by hand, so a write that flags them for sync again would show below.
    exec("UPDATE sale_items SET sync_status = 'synced' WHERE id = ?", {itemId});
    await(dao->updateOpenOrderItemQuantity(business, itemId, 1, id, std::nullopt));
    EXPECT_EQ(sale(id).syncStatus(), "synced");
    EXPECT_EQ(items(id)[0].syncStatus(), "synced");
    EXPECT_EQ(adjustments(soup).size(), 2u);
}

// An existing item under a missing order still gives the order's message, so the order is judged
// before the item.
TEST_F(OpenOrders, EditsOfTheWrongOrderOrItemAreRefused) {
    const QString soup = addProduct({.stock = 10});
    const QString id = openOrder({{soup, 1, 1.00}});
    const QString onlyItem = items(id)[0].id();
    const QString otherOrder = openOrder({{soup, 1, 1.00}});
    const QString closed = sell({{soup, 1, 1.00}}, 1.00);
    const QString closedItem = items(closed)[0].id();
    using Case = std::tuple<const char*, QString, QString, QString, QString>;
    const std::vector<Case> cases = {
        // label, sale, item, quantity change refusal, removal refusal
        {"missing order", "nope", onlyItem, "Bad state: Order not found",
         "Bad state: Order not found"},
        {"closed order", closed, closedItem, "Bad state: Closed orders cannot be edited",
         "Bad state: Closed orders cannot be edited"},
        {"item of another order", otherOrder, onlyItem, "Bad state: Order item not found",
         "Bad state: Order item not found"},
        {"the only item", id, onlyItem, "",
         "Bad state: The last item cannot be removed from an open order"},
    };
    const auto rows = writtenRows();
    for (const auto& [label, saleId, itemId, changeMessage, removeMessage] : cases) {
        SCOPED_TRACE(label);
        // An empty text means the change would be allowed, so it is not tried: the only item may
        // take a new quantity but may not be removed.
        if (!changeMessage.isEmpty()) {
            EXPECT_EQ(failureOf(dao->updateOpenOrderItemQuantity(business, itemId, 2, saleId,
                                                                 std::nullopt)),
                      changeMessage);
        }
        EXPECT_EQ(failureOf(dao->removeOpenOrderItem(business, itemId, saleId, std::nullopt)),
                  removeMessage);
        EXPECT_EQ(writtenRows(), rows);
    }
    // The order and item are valid here, so the quantity alone causes the refusal.
    for (int64_t quantity : {0, -3}) {
        EXPECT_EQ(failureOf(dao->updateOpenOrderItemQuantity(business, onlyItem, quantity, id,
                                                             std::nullopt)),
                  "Invalid argument(s): Item quantity must be greater than zero");
    }
    EXPECT_EQ(writtenRows(), rows);
}

// Two items are needed, as the last one of an open order cannot be removed.
TEST_F(OpenOrders, RemovingAnItemGivesStockBackAndLeavesATombstone) {
    const QString soup = addProduct({.name = "Soup", .stock = 5});
    const QString bread = addProduct({.name = "Bread", .stock = 5});
    const QString id = openOrder({{soup, 2, 3.00}, {bread, 1, 1.00}});
    const QString soupItem = itemOf(items(id), soup).id();

    // Moves the clock past the order's creation, so that deleted_at below must be the time of the
    // removal.
    clock->advance(60 * 1000);
    await(dao->removeOpenOrderItem(business, soupItem, id, QString("waiter")));

    ASSERT_EQ(items(id).size(), 1u);
    EXPECT_EQ(stockOf(soup), 5);
    EXPECT_EQ(adjustments(soup).back().quantityDelta(), 2);
    EXPECT_EQ(adjustments(soup).back().note(), "Removed from order #" + sale(id).saleNumber());
    const auto tombstone = run([](DbSession& s) {
        return *s.selectFirst(
            "SELECT business_id, target_table, target_row_id, deleted_at, "
            "sync_status FROM sync_tombstones");
    });
    EXPECT_EQ(std::get<QString>(*tombstone.find("business_id")), business);
    EXPECT_EQ(std::get<QString>(*tombstone.find("target_table")), "sale_items");
    EXPECT_EQ(std::get<QString>(*tombstone.find("target_row_id")), soupItem);
    EXPECT_EQ(std::get<int64_t>(*tombstone.find("deleted_at")), clock->now().toMSecsSinceEpoch());
    EXPECT_EQ(std::get<QString>(*tombstone.find("sync_status")), "pending");
    // Only the bread is left: service 0.10, tax 5 % of 1.10 = 0.055, rounded to 0.06.
    expectTotals(id, 1.00, 0.10, 0.06, 1.16);
}

// The payments must add up to the final amount to the cent; a set that is 0.01 short is refused
// and stores no split.
TEST_F(OpenOrders, ClosingTakesThePaymentsOfTheFinalAmount) {
    business = addBusiness();  // no charges: the order's final amount is 30.00
    const QString dish = addProduct({.tracksStock = false});
    const QString id = openOrder({{dish, 3, 10.00}});

    EXPECT_EQ(failureOf(dao->closeOpenOrder(business, {{"Cash", 10}, {"Card", 19.99}}, id)),
              "Invalid argument(s): Payment total (29.99) must equal sale total (30.00)");
    EXPECT_TRUE(splits(id).empty());

    await(dao->closeOpenOrder(business, {{"Cash", 10}, {" Card", 20}}, id));
    const Sale s = sale(id);
    EXPECT_EQ(s.orderStatus(), "closed");
    EXPECT_EQ(s.paymentStatus(), "paid");
    // The summary joins the payments in the order given, with the leading space of " Card"
    // removed.
    EXPECT_EQ(s.paymentMethod(), "Cash 10.00 · Card 20.00");
    EXPECT_DOUBLE_EQ(s.paidAmount(), 30.00);
    EXPECT_DOUBLE_EQ(s.balanceAmount(), 0);
    EXPECT_EQ(s.diningTableName(), QString("Patio"));
    EXPECT_EQ(splits(id).size(), 2u);

    // A repeated close fails even with the right amount, and the splits stay at two.
    EXPECT_EQ(failureOf(dao->closeOpenOrder(business, {{"Cash", 30}}, id)),
              "Bad state: Order is already closed");
    EXPECT_EQ(failureOf(dao->closeOpenOrder(business, {{"Cash", 30}}, "nope")),
              "Bad state: Order not found");
    EXPECT_EQ(splits(id).size(), 2u);
}

// One row of business settings with the totals they must lead to for an order of 20.00.
struct ReconcileCase {
    const char* label;
    BusinessSeed business;
    double storedDiscount;  // the seller's discount on the order
    double discount, service, tax, final;
    // What the first reconciling call returns: false when the stored totals already match.
    bool rewritten = true;
};

TEST_F(OpenOrders, ReconcilingRecomputesTotalsFromTheBusinessSettings) {
    // Fixed values are in cents, 250 being 2.50, and are capped at the subtotal. Percent values
    // are in hundredths, 1000 being 10 %. In the last case 20.00 - 2.00 = 18.00, service 12.5 % of
    // that is 2.25, tax 7 % of 20.25 is 1.4175, rounded to 1.42, and the final amount is 21.67.
    const std::vector<ReconcileCase> cases = {
        {"discounts off drop a stored discount", {}, 3.00, 0, 0, 0, 20.00},
        {"fixed",
         {.discountEnabled = true, .discountMode = "fixed", .discountValueMinor = 250},
         0,
         2.50,
         0,
         0,
         17.50},
        {"fixed above the subtotal",
         {.discountEnabled = true, .discountMode = "fixed", .discountValueMinor = 5000},
         0,
         20.00,
         0,
         0,
         0},
        {"percent clamped to 100",
         {.discountEnabled = true, .discountMode = "percent", .discountValueMinor = 15000},
         0,
         20.00,
         0,
         0,
         0},
        {"the seller's own discount stays",
         {.discountEnabled = true, .discountMode = "seller"},
         3.00,
         3.00,
         0,
         0,
         17.00,
         false},
        {"charges on the discounted amount",
         {.discountEnabled = true,
          .discountMode = "percent",
          .discountValueMinor = 1000,
          .serviceChargePercent = 12.5,
          .taxPercent = 7},
         0,
         2.00,
         2.25,
         1.42,
         21.67},
    };
    for (const ReconcileCase& c : cases) {
        SCOPED_TRACE(c.label);
        business = addBusiness(c.business);
        const QString dish = addProduct({.tracksStock = false});
        // The order is given the discount but no charges, so a case with charges starts with
        // totals out of step.
        const QString id = openOrder({{dish, 4, 5.00}}, c.storedDiscount);
        EXPECT_EQ(await(dao->reconcileOpenOrderTotals(business, id)), c.rewritten);
        const Sale s = sale(id);
        EXPECT_DOUBLE_EQ(s.totalAmount(), 20.00);
        EXPECT_DOUBLE_EQ(s.discountAmount(), c.discount);
        EXPECT_DOUBLE_EQ(s.serviceChargeAmount(), c.service);
        EXPECT_DOUBLE_EQ(s.taxAmount(), c.tax);
        EXPECT_DOUBLE_EQ(s.finalAmount(), c.final);
        EXPECT_DOUBLE_EQ(s.balanceAmount(), c.final);

        // Matching totals: false, and the row is not touched.
        exec("UPDATE sales SET sync_status = 'synced' WHERE id = ?", {id});
        EXPECT_FALSE(await(dao->reconcileOpenOrderTotals(business, id)));
        EXPECT_EQ(sale(id).syncStatus(), "synced");
    }
    // A missing or closed order gives false here, where the edits raise.
    EXPECT_FALSE(await(dao->reconcileOpenOrderTotals(business, "nope")));
    const QString closed = sell({{addProduct({.tracksStock = false}), 1, 1.00}}, 1.00);
    EXPECT_FALSE(await(dao->reconcileOpenOrderTotals(business, closed)));
}

}  // namespace
