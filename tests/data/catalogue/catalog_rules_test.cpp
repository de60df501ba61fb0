/*
 * Tests the rules behind the product list and the product form, with no database or screen
 * involved. Entities are built in memory and passed to a CatalogIndex, which is asked for the rows
 * that match a search text and an optional category. The form tests check typed text at two
 * stages: filters that cut off what is not a number, and checks that classify the finished field.
 * The last test covers the stock wording shown for a product.
 */
#include <gtest/gtest.h>

#include "features/products/domain/product_catalog_filter.h"
#include "features/products/domain/product_form_input.h"
#include "features/products/domain/product_stock_label.h"

using namespace product_catalog;
using namespace product_form_input;

namespace {

ProductEntity product(const QString& name, std::optional<QString> category = std::nullopt) {
    ProductEntity p;
    p.id = name;
    p.name = name;
    p.categoryId = std::move(category);
    return p;
}

CategoryEntity category(const QString& id, const QString& name) {
    CategoryEntity c;
    c.id = id;
    c.name = name;
    return c;
}

// Visible rows are positions in the index's own product list, not in the vector handed to its
// constructor, so names must be looked up through the index.
QStringList names(const CatalogIndex& index, const std::vector<int>& rows) {
    QStringList out;
    for (int row : rows) out << index.products()[size_t(row)].name;
    return out;
}

}  // namespace

TEST(CatalogFilter, SortsByCodeUnitsAndSearchesEveryFieldAndTheCategoryName) {
    ProductEntity latte = product("latte", "drinks");
    latte.sku = QStringLiteral("SKU-LAT-01");
    ProductEntity bun = product("Bun", "bakery");
    bun.barcode = QStringLiteral("4001234");
    ProductEntity apple = product("apple");
    apple.description = QStringLiteral("Crisp green apple");
    const std::vector<CategoryEntity> categories{category("drinks", "Hot Drinks"),
                                                 category("bakery", "Bakery")};
    // The products go in out of order, and one has no category, so both the sorting and a missing
    // category are exercised by every search below.
    const CatalogIndex index({latte, bun, apple, product("Zucchini")}, categories);

    // Code units are compared one by one: 'B' is 66, 'Z' is 90 and 'a' is 97, so "Zucchini" comes
    // before "apple".
    EXPECT_EQ(names(index, index.visible("", std::nullopt)),
              (QStringList{"Bun", "Zucchini", "apple", "latte"}))
        << "upper case sorts before lower case";
    // Spaces around the search text are dropped and case is ignored, so this finds "SKU-LAT-01". A
    // match on part of a field is enough.
    EXPECT_EQ(names(index, index.visible("  sku-lat", std::nullopt)), QStringList{"latte"});
    EXPECT_EQ(names(index, index.visible("4001", std::nullopt)), QStringList{"Bun"});
    EXPECT_EQ(names(index, index.visible("GREEN", std::nullopt)), QStringList{"apple"});
    EXPECT_EQ(names(index, index.visible("hot dr", std::nullopt)), QStringList{"latte"})
        << "a category name finds every product of it";
    EXPECT_EQ(names(index, index.visible("   ", QString("bakery"))), QStringList{"Bun"})
        << "spaces only: the whole category";
    // Text and category must both match. The product exists, but under "drinks".
    EXPECT_TRUE(index.visible("latte", QString("bakery")).empty());
}

TEST(CatalogFilter, ASelectionNamingNoCategoryFallsBackToAll) {
    const std::vector<CategoryEntity> categories{category("c1", "Tea")};
    EXPECT_EQ(effectiveSelection(QString("c1"), categories), QString("c1"));
    // A selected id can outlive its category. Falling back to no selection shows the whole list,
    // where a stale id would match no product.
    EXPECT_EQ(effectiveSelection(QString("gone"), categories), std::nullopt);
    EXPECT_EQ(effectiveSelection(std::nullopt, categories), std::nullopt);
}

TEST(CatalogFilter, CategoriesSortInCodeUnitOrder) {
    QStringList out;
    for (const CategoryEntity& c :
         sortedByName({category("1", "apple"), category("2", "Banana"), category("3", "cherry")})) {
        out << c.name;
    }
    EXPECT_EQ(out, (QStringList{"Banana", "apple", "cherry"}));
}

TEST(CatalogFilter, OutOfStockIsTrackedNonServiceBelowOne) {
    struct Case {
        bool tracks, service;
        int64_t stock;
        bool out;
    };
    // The limit is below one, so negative stock counts as out as well. Being a service or not
    // being tracked each rules it out, whatever the stock says.
    for (const Case& c :
         {Case{true, false, 0, true}, Case{true, false, -3, true}, Case{true, false, 1, false},
          Case{true, true, 0, false}, Case{false, false, 0, false}}) {
        ProductEntity p;
        p.tracksStock = c.tracks;
        p.isService = c.service;
        p.stockQty = c.stock;
        EXPECT_EQ(isOutOfStock(p), c.out) << c.tracks << c.service << c.stock;
    }
}

TEST(ProductFormInput, FormatsAmountsAndFiltersTypedNumbers) {
    EXPECT_EQ(formatAmount(12), "12");
    // Whole amounts lose their decimals and others get exactly two, so 12.5 becomes "12.50" while
    // 12 stays "12".
    EXPECT_EQ(formatAmount(12.5), "12.50");
    EXPECT_EQ(formatAmount(0.3), "0.30");
    EXPECT_EQ(formatAmount(0), "0");
    EXPECT_EQ(filterDecimal("12.5.3"), "12.5");
    EXPECT_EQ(filterDecimal("-3"), "");
    EXPECT_EQ(filterDecimal("1,5"), "1");
    EXPECT_EQ(filterDecimal(".5"), ".5");
    // The filter stops at the first non-digit instead of skipping it, so "12a3" does not turn into
    // 123.
    EXPECT_EQ(filterDigits("12a3"), "12");
}

TEST(ProductFormInput, ChecksPriceAndStockAsTheFormDoes) {
    // Zero is a valid price; only an empty or blank field counts as missing. A lone point is
    // filled in but holds no number, so it is invalid and not required.
    EXPECT_EQ(checkPrice("0"), FieldCheck::ok);
    EXPECT_EQ(checkPrice(" "), FieldCheck::required);
    EXPECT_EQ(checkPrice("."), FieldCheck::invalid);
    EXPECT_EQ(parseDecimal("12.345"), 12.345) << "handed on unchanged";
    EXPECT_EQ(parseDecimal("."), std::nullopt);
    // The flag decides only whether the field may stay empty: false demands a number, true accepts
    // none.
    EXPECT_EQ(checkStock("", false), FieldCheck::required);
    EXPECT_EQ(checkStock("", true), FieldCheck::ok);
    // All digits, yet above the largest 64-bit integer, 9223372036854775807, so it is reported as
    // not being a whole number instead of wrapping around.
    EXPECT_EQ(checkStock("12345678901234567890", false), FieldCheck::wholeNumber);
    EXPECT_EQ(checkStock("25", false), FieldCheck::ok);
    EXPECT_EQ(checkName("  "), FieldCheck::required);
    EXPECT_EQ(optionalText("  a "), QString("a"));
    EXPECT_EQ(optionalText("   "), std::nullopt);
}

TEST(ProductStockLabel, OneLineForEveryKindOfProductInEitherWording) {
    // The language is fixed, so the expected texts do not depend on the locale of the machine that
    // runs the test.
    const auto english = lookupAppLocalizations(QLocale(QLocale::English));
    struct Case {
        bool isService, tracksStock;
        int64_t stockQty;
        QString card, badge;
    };
    // The order of the questions matters: service first, then tracking, then stock. The wordings
    // part only when there is stock to count; -2 reads "Out of stock" and never appears as a
    // number.
    const Case cases[] = {
        // A service says so even when it is marked as tracked and has no stock.
        {true, true, 0, "Service", "Service"},
        {true, false, 5, "Service", "Service"},
        {false, false, 0, "Not tracked", "Not tracked"},
        {false, true, 0, "Out of stock", "Out of stock"},
        {false, true, -2, "Out of stock", "Out of stock"},
        {false, true, 1, "Stock 1", "1 units"},
        {false, true, 12, "Stock 12", "12 units"},
    };
    for (const Case& c : cases) {
        ProductEntity p = product("p");
        p.isService = c.isService;
        p.tracksStock = c.tracksStock;
        p.stockQty = c.stockQty;
        SCOPED_TRACE(c.card.toStdString());
        EXPECT_EQ(productStockLabel(p, *english), c.card);
        // The member pointer selects the text used for a positive stock, so 12 gives "12 units"
        // here and "Stock 12" without it.
        EXPECT_EQ(productStockLabel(p, *english, &AppLocalizations::quantityUnits), c.badge);
    }
}
