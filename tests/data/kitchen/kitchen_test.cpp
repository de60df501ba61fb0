/*
 * Checks how kitchen items move from new to completed and how the queue and the history present
 * them. The first test covers the plain status functions; the others run KitchenRepositoryImpl
 * against the fixture's database. They place orders through the sales DAO at chosen clock times,
 * change items through updateItemStatus and read the outcome from watchItems or from the stored
 * rows. The clock matters because both lists are ordered by the time of the sale.
 */
#include "core/database/kitchen_item_status.h"
#include "data/sales/sales_fixture.h"
#include "features/restaurant/data/kitchen_repository_impl.h"

namespace {

TEST(KitchenItemStatusRules, StoredTextsReadBackAndStatusesOnlyMoveForward) {
    using S = KitchenItemStatus;
    // Each row holds the stored text, the status it reads as, the status after that and the rank.
    // Matching is exact: "Ready" with a capital, an empty text and a missing one all read as
    // completed, which has no next status and the highest rank, 3.
    const std::vector<std::tuple<std::optional<QString>, S, std::optional<S>, int>> cases = {
        {"new", S::newItem, S::preparing, 0},          {"preparing", S::preparing, S::ready, 1},
        {"ready", S::ready, S::completed, 2},          {"completed", S::completed, std::nullopt, 3},
        {"Ready", S::completed, std::nullopt, 3},      {"", S::completed, std::nullopt, 3},
        {std::nullopt, S::completed, std::nullopt, 3},
    };
    for (const auto& [stored, status, next, rank] : cases) {
        SCOPED_TRACE(stored.value_or("(none)").toStdString());
        EXPECT_EQ(kitchenItemStatusFromStored(stored), status);
        EXPECT_EQ(nextKitchenStatus(status), next);
        EXPECT_EQ(kitchenStatusRank(status), rank);
    }
    // The list of statuses has to run in rank order, and its texts are the ones that read back
    // above.
    QStringList texts;
    for (S status : kitchenItemStatuses()) texts << storedText(status);
    EXPECT_EQ(texts, QStringList({"new", "preparing", "ready", "completed"}));
}

class Kitchen : public SalesFixture {
protected:
    void SetUp() override {
        // The base has to run first, since the repository needs its database and the staff row its
        // business.
        SalesFixture::SetUp();
        kitchen = std::make_unique<KitchenRepositoryImpl>(*db);
        exec(
            "INSERT INTO staff_users (id, business_id, display_name, role, pin_salt, pin_hash, "
            "created_at) VALUES ('ann', ?, 'Ann', 'waiter', 's', 'h', 1700000000)",
            {business});
    }
    // An open order with one item per product, at the given time.
    QString order(int minutes, const std::vector<QString>& productIds,
                  std::optional<QString> tableName, std::optional<int64_t> tableNumber,
                  std::optional<QString> userId) {
        // The clock is set before the sale, so the order gets this time: 30 minutes means 12:30.
        // Calls need not come in time order.
        clock->set(QDateTime(QDate(2024, 5, 1), QTime(12, 0)).addSecs(60 * minutes));
        std::vector<SaleLineDraft> lines;
        for (const QString& id : productIds) lines.push_back({id, 2, 1.00});
        return await(dao->completeSale({.businessId = business,
                                        .lines = lines,
                                        .itemStatus = KitchenItemStatus::newItem,
                                        .userId = userId,
                                        .orderStatus = "open",
                                        .tableName = tableName,
                                        .tableNumber = tableNumber}));
    }
    std::vector<KitchenOrderItem> latest(bool history) {
        Recorder<std::vector<KitchenOrderItem>> recorder;
        recorder.follow(kitchen->watchItems(business, history));
        // ASSERT_TRUE cannot be used in a function that returns a value, so a timeout is only
        // recorded here and the next line returns an empty list instead of reading the back of an
        // empty vector.
        EXPECT_TRUE(recorder.waitForCount(1));
        return recorder.values.empty() ? std::vector<KitchenOrderItem>{} : recorder.values.back();
    }
    std::unique_ptr<KitchenRepositoryImpl> kitchen;
};

TEST_F(Kitchen, TheQueueListsTheOldestOrderFirstAndTheHistoryTheNewest) {
    const QString soup = addProduct({.name = "Soup", .tracksStock = false});
    const QString cake = addProduct({.name = "Cake", .tracksStock = false});
    // The orders are created at minutes 30, 0 and 10, so a list in order of insertion would not
    // pass for one in order of time. No staff row exists for "gone".
    const QString late = order(30, {soup}, std::nullopt, std::nullopt, QString("gone"));
    // This order has both a table name and a number; the name is the one expected as its label,
    // while the next order has only a number and becomes "Table 4".
    const QString early = order(0, {soup, cake}, "Patio", 7, QString("ann"));
    const QString bare = order(10, {cake}, std::nullopt, 4, std::nullopt);
    // Another business's order never shows here.
    const QString mine = business;
    // order() reads the business member, so it is swapped for this one order and put back before
    // the lists are read.
    business = addBusiness();
    order(5, {addProduct({.tracksStock = false})}, std::nullopt, std::nullopt, std::nullopt);
    business = mine;

    auto queue = latest(false);
    ASSERT_EQ(queue.size(), 4u);
    EXPECT_EQ(queue[0].saleId, early);
    EXPECT_EQ(queue[1].saleId, early);
    // Items of one order share its time, so the item id decides between them, ascending here and
    // in the history too.
    EXPECT_LT(queue[0].itemId, queue[1].itemId);
    EXPECT_EQ(queue[2].saleId, bare);
    EXPECT_EQ(queue[3].saleId, late);

    EXPECT_EQ(queue[0].tableLabel, QString("Patio"));
    EXPECT_EQ(queue[0].staffName, QString("Ann"));
    EXPECT_EQ(queue[0].userId, QString("ann"));
    EXPECT_EQ(queue[2].tableLabel, QString("Table 4"));
    EXPECT_EQ(queue[2].staffName, std::nullopt);
    EXPECT_EQ(queue[3].tableLabel, std::nullopt);
    EXPECT_EQ(queue[3].staffName, std::nullopt) << "the staff row is missing";
    EXPECT_EQ(queue[3].productName, "Soup");
    EXPECT_EQ(queue[3].quantity, 2);
    EXPECT_EQ(queue[3].status, KitchenItemStatus::newItem);
    EXPECT_EQ(queue[3].nextStatus(), KitchenItemStatus::preparing);
    EXPECT_EQ(queue[3].saleNumber, sale(late).saleNumber());
    EXPECT_EQ(queue[3].createdAt, sale(late).createdAt());

    // Three of the four items are completed: the two of the early order and the one of the late
    // order. The bare order stays behind as the single item of the queue.
    for (const KitchenOrderItem& item : queue) {
        if (item.saleId != bare)
            await(kitchen->updateItemStatus(business, item.itemId, KitchenItemStatus::completed));
    }
    const auto history = latest(true);
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].saleId, late);
    EXPECT_EQ(history[1].saleId, early);
    EXPECT_EQ(history[2].saleId, early);
    EXPECT_LT(history[1].itemId, history[2].itemId);
    EXPECT_EQ(latest(false).size(), 1u);
}

TEST_F(Kitchen, StatusesMoveForwardOnlyAndMayJumpSteps) {
    const QString soup = addProduct({.tracksStock = false});
    const QString id = order(0, {soup}, std::nullopt, std::nullopt, std::nullopt);
    const QString itemId = items(id)[0].id();
    // Reads the row again at each call, so every check sees what is stored at that moment.
    auto stored = [&] { return items(id)[0]; };

    // Goes from rank 0 straight to rank 2, leaving out preparing.
    await(kitchen->updateItemStatus(business, itemId, KitchenItemStatus::ready));
    EXPECT_EQ(stored().itemStatus(), "ready");
    EXPECT_EQ(stored().syncStatus(), "pending");

    // Marking the row as synced makes a write visible: a real status change sets it back to
    // pending, as checked above.
    exec("UPDATE sale_items SET sync_status = 'synced' WHERE id = ?", {itemId});
    await(kitchen->updateItemStatus(business, itemId, KitchenItemStatus::ready));
    EXPECT_EQ(stored().syncStatus(), "synced") << "the current status writes nothing";

    // Preparing has rank 1, below the stored ready with 2. The second case asks for completed, a
    // forward move, so only the wrong business can be the reason for refusing it.
    const std::vector<std::tuple<QString, KitchenItemStatus, QString>> refusals = {
        {business, KitchenItemStatus::preparing, "Bad state: Kitchen status cannot move backwards"},
        {addBusiness(), KitchenItemStatus::completed, "Bad state: Kitchen item not found"},
    };
    for (const auto& [businessId, status, message] : refusals) {
        SCOPED_TRACE(storedText(status).toStdString());
        EXPECT_EQ(failureOf(kitchen->updateItemStatus(businessId, itemId, status)), message);
        EXPECT_EQ(stored().itemStatus(), "ready");
    }
    EXPECT_EQ(failureOf(kitchen->updateItemStatus(business, "nope", KitchenItemStatus::ready)),
              "Bad state: Kitchen item not found");
}

TEST_F(Kitchen, AnUnknownStoredStatusWaitsInTheQueueUntilCompleted) {
    const QString soup = addProduct({.tracksStock = false});
    const QString id = order(0, {soup}, std::nullopt, std::nullopt, std::nullopt);
    const QString itemId = items(id)[0].id();
    // Written by SQL because updateItemStatus takes the enum and could not store such a text.
    exec("UPDATE sale_items SET item_status = 'cooking' WHERE id = ?", {itemId});

    auto queue = latest(false);
    ASSERT_EQ(queue.size(), 1u);
    // The item reads as completed yet is still in the queue, so the queue cannot be choosing its
    // items by the status they read as.
    EXPECT_EQ(queue[0].status, KitchenItemStatus::completed);
    EXPECT_EQ(queue[0].nextStatus(), std::nullopt);
    EXPECT_EQ(failureOf(kitchen->updateItemStatus(business, itemId, KitchenItemStatus::ready)),
              "Bad state: Kitchen status cannot move backwards");

    // Asking for the status the item already reads as must still write here, unlike repeating a
    // status that is really stored. Otherwise the item could never leave the queue.
    await(kitchen->updateItemStatus(business, itemId, KitchenItemStatus::completed));
    EXPECT_EQ(items(id)[0].itemStatus(), "completed");
    EXPECT_TRUE(latest(false).empty());
    EXPECT_EQ(latest(true).size(), 1u);
}

TEST_F(Kitchen, TheQueueFollowsChangesAsTheyCommit) {
    const QString soup = addProduct({.tracksStock = false});
    // One recorder stays subscribed through the whole test, so the later lists must arrive without
    // a new call to watchItems.
    Recorder<std::vector<KitchenOrderItem>> queue;
    queue.follow(kitchen->watchItems(business, false));
    ASSERT_TRUE(queue.waitForCount(1));
    EXPECT_TRUE(queue.values.front().empty());
    const QString id = order(0, {soup}, std::nullopt, std::nullopt, std::nullopt);
    // Waits for a matching list, not for a number of lists, so the test does not depend on how
    // many are sent per commit.
    EXPECT_TRUE(queue.waitForLatest([](const auto& list) { return list.size() == 1; }));
    await(kitchen->updateItemStatus(business, items(id)[0].id(), KitchenItemStatus::completed));
    EXPECT_TRUE(queue.waitForLatest([](const auto& list) { return list.empty(); }));
}

}  // namespace

TEST_F(Kitchen, AHistoryPageHoldsTheNewestOrdersWithACompletedItemWhole) {
    const QString soup = addProduct({.name = "Soup", .tracksStock = false});
    const QString cake = addProduct({.name = "Cake", .tracksStock = false});
    std::vector<QString> sales;
    for (int minutes = 0; minutes < 4; ++minutes) {
        sales.push_back(order(minutes, {soup, cake}, std::nullopt, std::nullopt, std::nullopt));
    }
    // The newest order is still cooking: it is no order of the history.
    for (size_t i = 0; i + 1 < sales.size(); ++i) {
        for (const SaleItem& item : items(sales[i])) {
            await(kitchen->updateItemStatus(business, item.id(), KitchenItemStatus::completed));
        }
    }
    // The number limits orders, not items: 1 gives the two rows of sales[2]. Zero sets no limit,
    // and 9 is more than there are, so both give all three completed orders.
    const std::vector<std::pair<int, std::vector<QString>>> cases = {
        {1, {sales[2]}},
        {2, {sales[2], sales[1]}},
        {0, {sales[2], sales[1], sales[0]}},
        {9, {sales[2], sales[1], sales[0]}}};
    for (const auto& [orders, expected] : cases) {
        SCOPED_TRACE(orders);
        Recorder<std::vector<KitchenOrderItem>> recorder;
        recorder.follow(kitchen->watchItems(business, true, orders));
        ASSERT_TRUE(recorder.waitForCount(1));
        std::vector<QString> saleIds;
        for (const KitchenOrderItem& item : recorder.values.back()) {
            // Collapses neighbouring rows of one sale into one id. If the items of two orders were
            // mixed, an id would appear twice and the comparison would fail.
            if (saleIds.empty() || saleIds.back() != item.saleId) saleIds.push_back(item.saleId);
        }
        EXPECT_EQ(saleIds, expected);
        EXPECT_EQ(recorder.values.back().size(), expected.size() * 2) << "orders come whole";
    }
}
