/*
 * Checks that editing a ProductList gives a new list with the right rows, leaves the earlier list
 * as it was, and records which positions changed. Expected rows are worked out on a plain vector
 * and compared with the list by id and stock.
 */
#include "features/products/domain/entities/product_list.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

ProductEntity product(int i) {
    ProductEntity p;
    p.id = QStringLiteral("p%1").arg(i);
    p.name = QStringLiteral("Item %1").arg(i);
    p.stockQty = i;
    return p;
}

std::vector<ProductEntity> products(int count) {
    std::vector<ProductEntity> out;
    for (int i = 0; i < count; ++i) out.push_back(product(i));
    return out;
}

// Takes a ProductList or a vector, so both sides of a comparison go through the same code.
QStringList summary(const auto& list) {
    QStringList out;
    for (const ProductEntity& p : list) out << p.id + "/" + QString::number(p.stockQty);
    return out;
}

// The edit's rows stand where they were put, every other row stays, the list edited from
// keeps its own rows, and the new list names the positions it changed.
TEST(ProductList, AnEditChangesItsRowsAndLeavesTheListItWasMadeFrom) {
    struct Case {
        const char* name;
        int size;
        std::vector<size_t> replaced;
        int added;
    };
    // The sizes and positions lie around multiples of 256: 255 and 256 fall on two sides of an
    // end, 300 leaves a block part filled, and 512 fills two exactly. The last case replaces its
    // rows in descending order.
    const std::vector<Case> cases = {
        {"one row", 10, {3}, 0},
        {"the first and last rows of a long list", 1000, {0, 999}, 0},
        {"rows on both sides of a block's end", 600, {255, 256, 511, 512}, 0},
        {"rows added to a part-filled block", 300, {}, 3},
        {"rows added from a full block on", 512, {}, 300},
        {"a change and rows added to an empty list", 0, {}, 2},
        {"changes and rows added at once", 257, {256, 1}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProductList before(products(c.size));
        std::vector<ProductEntity> expected = products(c.size);
        std::vector<std::pair<size_t, ProductEntity>> replaced;
        for (size_t at : c.replaced) {
            ProductEntity p = expected[at];
            // product() never gives a negative stock here, so -1 marks a replaced row beyond
            // doubt.
            p.stockQty = -1;
            expected[at] = p;
            replaced.emplace_back(at, p);
        }
        std::vector<ProductEntity> added;
        // Ids from p10000 on cannot clash with those of the largest list, which end at p999.
        for (int i = 0; i < c.added; ++i) added.push_back(product(10000 + i));
        expected.insert(expected.end(), added.begin(), added.end());

        const ProductList after = before.edited(replaced, added);
        EXPECT_EQ(summary(after), summary(expected));
        EXPECT_EQ(summary(before), summary(products(c.size))) << "the earlier list is unchanged";
        ASSERT_EQ(after.size(), expected.size());
        EXPECT_EQ(after.back().id, expected.back().id);

        // Positions come in the order the edit named them, then the added rows. The last case
        // gives 256, 1, 257, 258, unsorted.
        std::vector<size_t> changed = c.replaced;
        for (int i = 0; i < c.added; ++i) changed.push_back(size_t(c.size + i));
        EXPECT_EQ(after.changedSince(before), std::optional(changed));
    }
}

// A listener can take the edit's positions only for the list it holds.
TEST(ProductList, ChangesAreKnownOnlySinceTheListEditedFrom) {
    const ProductList first(products(5));
    // The row put in equals the one already there: a replaced position counts as changed without
    // its contents being compared. The record reaches back one edit only, and a copy of the list
    // keeps it.
    const ProductList second = first.edited({{1, product(1)}}, {});
    const ProductList third = second.edited({{2, product(2)}}, {});
    EXPECT_EQ(third.changedSince(second), std::optional(std::vector<size_t>{2}));
    EXPECT_EQ(third.changedSince(first), std::nullopt) << "a delivery was missed";
    EXPECT_EQ(first.changedSince(first), std::nullopt) << "a list read afresh";
    const ProductList copy = third;
    EXPECT_EQ(copy.changedSince(second), std::optional(std::vector<size_t>{2}));
}

}  // namespace
