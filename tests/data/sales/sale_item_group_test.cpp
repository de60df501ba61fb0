/*
 * Checks how sale items are gathered into display groups and what a group reports about its
 * kitchen state. The tests build items by hand, without a database, group them and compare the
 * result as a short string of ids.
 */
#include "features/sales/domain/entities/sale_item_group.h"

#include <gtest/gtest.h>

#include "core/database/kitchen_item_status.h"
#include "core/errors/app_exception.h"

namespace {

// The total is derived from price and quantity, and the status passes through its stored text, so
// a test can also hand in a text that is no known status.
SaleItemEntity item(const char* id, const char* product, double price, int64_t quantity,
                    const char* status = "completed") {
    return {id,
            product,
            quantity,
            price,
            price * double(quantity),
            kitchenItemStatusFromStored(QString::fromLatin1(status))};
}

// Joins members with a plus and groups with a comma, so "a+c+e,b,d" shows membership and order at
// once.
QString ids(const std::vector<SaleItemGroup>& groups) {
    QStringList out;
    for (const SaleItemGroup& g : groups) {
        QStringList members;
        for (const SaleItemEntity& i : g.items()) members << i.id;
        out << members.join("+");
    }
    return out.join(",");
}

TEST(SaleItemGrouping, ItemsGroupByProductAndPriceInCentsInFirstSeenOrder) {
    // 2.501 rounds to 250 cents, so e joins a and c. The tea at 3.00 stays apart as d, though its
    // product is the same.
    const std::vector<SaleItemEntity> items = {
        item("a", "tea", 2.50, 1), item("b", "cake", 3.00, 1), item("c", "tea", 2.50, 2),
        item("d", "tea", 3.00, 1), item("e", "tea", 2.501, 1)};
    EXPECT_EQ(ids(groupSaleItemsForDisplay(items)), "a+c+e,b,d");
    EXPECT_TRUE(groupSaleItemsForDisplay({}).empty());
    EXPECT_THROW(SaleItemGroup({}).first(), StateError);
    EXPECT_EQ(SaleItemGroup({}).earliestKitchenStatusRank(), 4);
}

TEST(SaleItemGrouping, ActiveKitchenGroupsComeFirstEarliestStatusFirst) {
    const std::vector<SaleItemEntity> items = {
        item("done", "a", 1, 1, "completed"), item("ready", "b", 1, 1, "ready"),
        item("odd", "c", 1, 1, "burnt"), item("new", "d", 1, 1, "new"),
        item("ready2", "e", 1, 1, "ready")};
    // Items of equal rank keep their given order, as ready and ready2 do. The unknown "burnt"
    // ranks with completed and so stays behind done.
    EXPECT_EQ(ids(groupSaleItemsForDisplay(items, true)), "new,ready,ready2,done,odd");
    EXPECT_EQ(ids(groupSaleItemsForDisplay(items, false)), "done,ready,odd,new,ready2");
}

TEST(SaleItemGrouping, StatusQuantitiesSumInKitchenOrder) {
    const SaleItemGroup group({item("1", "a", 1, 1, "completed"), item("2", "a", 1, 2, "new"),
                               item("3", "a", 1, 0, "ready"), item("4", "a", 1, 3, "unknown")});
    // The ready item has quantity 0 and yields no entry; the unknown status counts as completed,
    // giving 1 + 3 = 4.
    const std::vector<std::pair<KitchenItemStatus, int64_t>> expected = {
        {KitchenItemStatus::newItem, 2}, {KitchenItemStatus::completed, 4}};
    EXPECT_EQ(group.statusQuantities(), expected);
    EXPECT_TRUE(group.hasActiveKitchenItems());
    EXPECT_EQ(group.earliestKitchenStatusRank(), 0);
    EXPECT_EQ(group.first().id, "1");
}

}  // namespace
