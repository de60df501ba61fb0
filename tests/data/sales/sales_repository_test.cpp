/*
 * Drives the sales repository against the fixture's database and checks results through the
 * repository's own reads, from finished sales and open orders to filtered lists, a live list and
 * errors. Each test stores a product, builds a repository on that database and unwraps the calls'
 * results with await. Ids returned by one call feed the next, and sale numbers and list positions
 * depend on the sales made before, so the order of steps matters.
 */
#include "core/errors/insufficient_stock_exception.h"
#include "features/sales/data/repositories/sales_repository_impl.h"
#include "sales_fixture.h"

namespace {

class SalesRepositoryTest : public SalesFixture {
protected:
    // Puts one product on two lines, quantities 1 and 2 at 0.10, so the total is 10 + 20 = 30
    // minor units and the cash payment of 0.30 settles it exactly.
    QString checkout(SalesRepository& repository, const QString& productId) {
        return await(repository.completeSale(
            {.businessId = business,
             .lines = {{productId, "Tea", 0.10, 1}, {productId, "Tea", 0.10, 2}},
             .payments = {{"Cash", 0.30}},
             .customerId = QString("cust"),
             .userId = QString("ann")}));
    }
};

TEST_F(SalesRepositoryTest, CartLinesAreMergedByTheEngineAndItemsGetTheKitchenStatus) {
    const CartLine line{"p", "Tea", 0.10, 3};
    EXPECT_EQ(line.unitPriceMinor(), 10);
    // Three times 10 minor units is exactly 30, whereas 0.10 * 3 in doubles is not exactly 0.30.
    EXPECT_EQ(line.lineTotalMinor(), 30);
    EXPECT_DOUBLE_EQ(line.lineTotal(), 0.30);
    EXPECT_EQ(line.copyWith(5).quantity, 5);
    EXPECT_EQ(line.copyWith(5).name, "Tea");

    const QString tea = addProduct({.name = "Tea", .stock = 10});
    SalesRepositoryImpl retail(*db, false);
    const QString id = checkout(retail, tea);
    const auto sold = await(retail.getItemsForSale(id));
    ASSERT_EQ(sold.size(), 1u);
    EXPECT_EQ(sold[0].quantity, 3);
    EXPECT_EQ(sold[0].itemStatus, KitchenItemStatus::completed);
    const SaleEntity entity = *await(retail.getSaleById(id));
    // This is the first sale of the test; another one made before it would shift the number.
    EXPECT_EQ(entity.saleNumber, "TM-T1-00001");
    EXPECT_DOUBLE_EQ(entity.paidAmount, 0.30);
    EXPECT_DOUBLE_EQ(entity.balanceAmount, 0);
    EXPECT_EQ(entity.userId, QString("ann"));
    EXPECT_EQ(sale(id).customerId(), QString("cust"));
    EXPECT_FALSE(await(retail.getSaleById("nope")));

    SalesRepositoryImpl kitchen(*db, true);
    // The same cart on the same database: with true given to the constructor, the sold item starts
    // as newItem, not completed.
    EXPECT_EQ(await(kitchen.getItemsForSale(checkout(kitchen, tea)))[0].itemStatus,
              KitchenItemStatus::newItem);

    const QString order = await(retail.createOpenOrder({.businessId = business,
                                                        .lines = {{tea, "Tea", 2.00, 1}},
                                                        .tableName = QString("Patio"),
                                                        .tableNumber = 4}));
    const SaleEntity open = *await(retail.getSaleById(order));
    EXPECT_EQ(open.orderStatus, SaleOrderStatus::open);
    EXPECT_EQ(open.paymentMethod, "Pending");
    EXPECT_EQ(open.tableName, QString("Patio"));
    // This order went through the repository built with false, yet its item is newItem, so that
    // flag does not make open order items completed.
    EXPECT_EQ(await(retail.getItemsForSale(order))[0].itemStatus, KitchenItemStatus::newItem);

    // Adding the same tea to the order gives a second item row, unlike the two cart lines in
    // checkout, which end up as one.
    await(
        retail.addItemsToOpenOrder(false, business, {{tea, "Tea", 2.00, 1}}, order, std::nullopt));
    const auto orderItems = await(retail.getItemsForSale(order));
    ASSERT_EQ(orderItems.size(), 2u);
    // Three teas at 2.00 on the first row, with the second row removed, come to the 6.00 that the
    // Card payment below covers.
    await(retail.updateOpenOrderItemQuantity(business, orderItems[0].id, 3, order, std::nullopt));
    await(retail.removeOpenOrderItem(business, orderItems[1].id, order, std::nullopt));
    await(retail.closeOpenOrder(business, {{"Card", 6.00}}, order));
    const auto paid = await(retail.getPaymentSplitsForSale(order));
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0].methodName, "Card");
    EXPECT_DOUBLE_EQ(paid[0].amount, 6.00);
    await(retail.refundSale(business, order, std::nullopt));
    EXPECT_TRUE(await(retail.getSaleById(order))->refundedAt);
}

TEST_F(SalesRepositoryTest, FiltersReachEachListOnlyWhereTheyApply) {
    const QString tea = addProduct({.tracksStock = false});
    SalesRepositoryImpl repository(*db, false);
    const QString cash = checkout(repository, tea);
    const QString credit =
        await(repository.completeSale({.businessId = business,
                                       .lines = {{tea, "Tea", 5.00, 1}},
                                       .payments = {{"Card", 2.00}, {"Credit", 3.00}},
                                       .paidAmount = 2.00,
                                       .saleType = SaleType::credit}));
    EXPECT_EQ(await(repository.getSaleById(credit))->paymentStatus, SalePaymentStatus::partial);

    // The sales list ignores the payment method; the payment lines ignore status and customer.
    SaleListFilter filter;
    // Neither sale meets all three conditions: the cash sale is paid and belongs to cust but has
    // no Card payment, while the credit sale has a Card payment but is partial and names no
    // customer. A list that applied every condition would therefore come back empty.
    filter.paymentMethodName = "Card";
    filter.paymentStatuses = {SalePaymentStatus::paid};
    filter.customerId = "cust";
    const auto sales = await(repository.listSalesFiltered(business, filter));
    ASSERT_EQ(sales.size(), 1u);
    EXPECT_EQ(sales[0].id, cash);
    const auto lines = await(repository.listPaymentTransactionLines(business, filter));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].saleId, credit);
    EXPECT_EQ(lines[0].saleNumber, "TM-T1-00002");
    EXPECT_EQ(lines[0].methodName, "Card");
    EXPECT_DOUBLE_EQ(lines[0].amount, 2.00);
    EXPECT_FALSE(lines[0].refundedAt);

    // Of the 5.00 sold on credit 2.00 was paid, so 3.00 in cash brings the balance to 0.
    await(repository.clearBalance(business, {{"Cash", 3.00}}, credit));
    EXPECT_DOUBLE_EQ(await(repository.getSaleById(credit))->balanceAmount, 0);

    Recorder<std::vector<SaleEntity>> live;
    // The first list must arrive before the third checkout, otherwise it could already hold three
    // sales.
    live.follow(repository.watchSalesForBusiness(business));
    ASSERT_TRUE(live.waitForCount(1));
    EXPECT_EQ(live.values.front().size(), 2u);
    EXPECT_EQ(live.values.front()[1].id, credit);
    const QString third = checkout(repository, tea);
    EXPECT_TRUE(live.waitForLatest([&](const auto& list) { return list.size() == 3; }));
    EXPECT_EQ(live.values.back()[2].id, third);
}

TEST_F(SalesRepositoryTest, EngineErrorsPassThroughUnchanged) {
    const QString tea = addProduct({.name = "Tea", .stock = 1});
    SalesRepositoryImpl repository(*db, false);
    EXPECT_THROW(await(repository.completeSale({.businessId = business,
                                                .lines = {{tea, "Tea", 1, 2}},
                                                .payments = {{"Cash", 2}},
                                                .enforceStock = true})),
                 InsufficientStockException);
    EXPECT_EQ(failureOf(repository.refundSale(business, "nope", std::nullopt)),
              "Bad state: Sale not found");
    // Both refused calls must leave nothing behind, so all six counts stay 0.
    EXPECT_EQ(writtenRows(), (std::vector<int64_t>{0, 0, 0, 0, 0, 0}));
}

}  // namespace
