/*
 * Checks what a CatalogueModel shows once it is given products, categories, a search text and a
 * chosen chip. Helpers build small products and categories, the model is fed with them, and its
 * visible rows and chips are read back as names, so a failure shows both content and order. Lists
 * long enough for the threshold passed to the model are indexed on another thread, so those tests
 * pump events before they read the final result. The barcode index and the repository's first page
 * are tested on their own.
 */
#include "features/products/domain/catalogue_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QThreadPool>

#include "features/products/data/repositories/product_repository_impl.h"
#include "support/database_fixture.h"

namespace {

// The name doubles as the id, so products in one list need different names to have different ids.
// The business, stock and times are fixed, which leaves a test to set just the fields it is about.
ProductEntity product(const QString& name, std::optional<QString> category = std::nullopt,
                      bool available = true) {
    ProductEntity p;
    p.id = name;
    p.businessId = QStringLiteral("b1");
    p.name = name;
    p.categoryId = std::move(category);
    p.isAvailable = available;
    p.tracksStock = true;
    p.stockQty = 5;
    p.createdAt = p.updatedAt = QDateTime::fromSecsSinceEpoch(1714572189);
    return p;
}

CategoryEntity category(const QString& id, const QString& name) {
    CategoryEntity c;
    c.id = id;
    c.name = name;
    return c;
}

// visibleRows holds positions in products(), already in display order. For the register's sample
// they are 0, 1, 2 and 4: position 3, the muffin, is not on sale.
QStringList shownNames(const CatalogueModel& model) {
    QStringList out;
    for (int row : model.visibleRows()) out << model.products()[size_t(row)].name;
    return out;
}

QStringList chipNames(const CatalogueModel& model) {
    QStringList out;
    for (const CategoryEntity& c : model.shownCategories()) out << c.name;
    return out;
}

// Tea and a latte in drinks, a bun in bakery, a muffin in a category nobody else is in but
// not on sale, an apple without category.
ProductList sampleList() {
    // The lower-case names latte and apple make the sort order visible: sorted by name, they are
    // expected after Tea, because capitals come first.
    ProductEntity latte = product("latte", "drinks");
    latte.sku = QStringLiteral("SKU-LAT-01");
    latte.description = QStringLiteral("Milk coffee");
    ProductEntity bun = product("Bun", "bakery");
    bun.barcode = QStringLiteral("4001234");
    return ProductList({product("Tea", "drinks"), latte, bun,
                        product("Muffin", "sweets", /*available=*/false), product("apple")});
}

// The order given (Sweets, Hot Drinks, Bakery) is not alphabetical, so rules that sort the chips
// by name can be told from rules that keep the given order.
std::vector<CategoryEntity> sampleCategories() {
    return {category("sweets", "Sweets"), category("drinks", "Hot Drinks"),
            category("bakery", "Bakery")};
}

}  // namespace

// One table of the three screens' rules: what each shows, in what order, which chips, and
// where its search looks.
TEST(CatalogueModel, EachScreensRulesNarrowTheSameProductsTheirOwnWay) {
    // The lists hold names in the order expected on screen. An empty list means that the search
    // must find nothing under those rules.
    struct Case {
        const char* screen;
        CatalogueRules rules;
        QStringList all;
        QStringList chips;
        QStringList milk;      // a description
        QStringList hotDrink;  // a category name
        QStringList barcode;
        QStringList drinks;  // the drinks chip
    };
    // The products rules alone keep the muffin, and with it the Sweets chip; the other two drop
    // what is not on sale and then a chip left without products. Those two sort the chips by name
    // and keep the products in list order, while the products rules do the reverse. A category
    // name is searched for products only, and order items look in neither description nor barcode.
    const Case cases[] = {
        {"register",
         CatalogueRules::forRegister(),
         {"Tea", "latte", "Bun", "apple"},
         {"Bakery", "Hot Drinks"},
         {"latte"},
         {},
         {"Bun"},
         {"Tea", "latte"}},
        {"products",
         CatalogueRules::forProducts(),
         {"Bun", "Muffin", "Tea", "apple", "latte"},
         {"Sweets", "Hot Drinks", "Bakery"},
         {"latte"},
         {"Tea", "latte"},
         {"Bun"},
         {"Tea", "latte"}},
        {"order items",
         CatalogueRules::forOrderItems(),
         {"Tea", "latte", "Bun", "apple"},
         {"Bakery", "Hot Drinks"},
         {},
         {},
         {},
         {"Tea", "latte"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        // Each case gets a new model, so the chip and search left by one case cannot narrow the
        // next.
        CatalogueModel model(c.rules);
        model.setCategories(sampleCategories());
        model.setProducts(sampleList());
        // The five products are indexed within setProducts itself, so the model is complete
        // without pumping events.
        ASSERT_TRUE(model.isComplete());
        EXPECT_EQ(shownNames(model), c.all);
        EXPECT_EQ(chipNames(model), c.chips);
        // The queries also cover trimming and letter case: "  MILK " must find "Milk coffee". The
        // SKU query has the same answer under all three rules, so it needs no field in the table.
        for (auto [query, expected] :
             {std::pair{"  MILK ", c.milk}, std::pair{"hot dr", c.hotDrink},
              std::pair{"4001", c.barcode}, std::pair{"sku-lat", QStringList{"latte"}}}) {
            model.setSearchText(QString::fromUtf8(query));
            EXPECT_EQ(shownNames(model), expected) << query;
        }
        // The search is cleared first, so that the rows expected next come from the chip alone.
        model.setSearchText(QString());
        model.selectCategory(QStringLiteral("drinks"));
        EXPECT_EQ(model.effectiveCategory(), QStringLiteral("drinks"));
        EXPECT_EQ(shownNames(model), c.drinks);
        model.setSearchText(QStringLiteral("lat"));
        EXPECT_EQ(shownNames(model), QStringList{"latte"});
        // value_or turns a missing match into a product without a name, so the comparison fails
        // with a message instead of reading an empty optional.
        EXPECT_EQ(model.uniqueSearchMatch(QStringLiteral("lat")).value_or(ProductEntity{}).name,
                  QStringLiteral("latte"));
        EXPECT_FALSE(model.uniqueSearchMatch(QStringLiteral("xyz")));
    }
}

TEST(CatalogueModel, AChipWhoseLastProductLeavesFallsBackToAllAndReturnsWithIt) {
    CatalogueModel model(CatalogueRules::forRegister());
    QSignalSpy changed(&model, &CatalogueModel::changed);
    model.setCategories(sampleCategories());
    model.setProducts(sampleList());
    model.selectCategory(QStringLiteral("bakery"));
    EXPECT_EQ(shownNames(model), QStringList{"Bun"});

    // Position 2 is Bun, the one bakery product. Off sale, it leaves the bakery chip with nothing
    // to show.
    std::vector<ProductEntity> rows = sampleList().toVector();
    rows[2].isAvailable = false;
    model.setProducts(ProductList(rows));
    EXPECT_EQ(chipNames(model), QStringList{"Hot Drinks"});
    EXPECT_EQ(model.effectiveCategory(), std::nullopt) << "the stale chip counts as All";
    EXPECT_EQ(model.selectedCategory(), QStringLiteral("bakery")) << "without being cleared";
    EXPECT_EQ(shownNames(model), (QStringList{"Tea", "latte", "apple"}));

    // The choice was kept all along, so bakery takes effect again as soon as Bun is back, without
    // another selectCategory.
    model.setProducts(sampleList());
    EXPECT_EQ(shownNames(model), QStringList{"Bun"});
    // A lower bound, because the test fixes that listeners are told of the changes, not how many
    // signals each call may send.
    EXPECT_GE(changed.count(), 3);
}

TEST(CatalogueModel, AStockChangeIsTakenInPlaceAndANewProductShowsEverywhere) {
    CatalogueModel model(CatalogueRules::forRegister());
    model.setCategories(sampleCategories());
    const ProductList first = sampleList();
    model.setProducts(first);
    // The spies are made after the first list is in, so signals from the setup are not counted.
    QSignalSpy changed(&model, &CatalogueModel::changed);
    QSignalSpy updated(&model, &CatalogueModel::updated);

    ProductEntity sold = first[2];
    sold.stockQty = 1;
    // A list made with edited() knows which positions it changed since the list it came from, and
    // the model still holds that list. The same rows in a newly built ProductList would carry no
    // such record.
    const ProductList afterSale = first.edited({{2, sold}}, {});
    model.setProducts(afterSale);
    ASSERT_EQ(updated.count(), 1);
    EXPECT_EQ(updated.at(0).at(0).value<std::vector<int>>(), std::vector<int>{2});
    EXPECT_EQ(changed.count(), 0) << "rows and chips stay";
    EXPECT_EQ(model.products()[2].stockQty, 1);

    // Cake lands at position 5, behind the muffin at 3 and the apple at 4. It is the first product
    // on sale in sweets, so the Sweets chip appears along with the new row, and one changed signal
    // covers both.
    ProductEntity cake = product("Cake", "sweets");
    cake.barcode = QStringLiteral("777");
    model.setProducts(afterSale.edited({}, {cake}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(shownNames(model), (QStringList{"Tea", "latte", "Bun", "apple", "Cake"}));
    EXPECT_EQ(chipNames(model), (QStringList{"Bakery", "Hot Drinks", "Sweets"}));
    EXPECT_EQ(model.uniqueBarcode(QStringLiteral(" 777 ")).value_or(ProductEntity{}).id,
              QStringLiteral("Cake"));
}

// Whether a text is the beginning of a longer barcode of a product on sale: the index's sorted
// codes and its reading of each product (before its text is in) answer the same.
TEST(CatalogueModel, ABarcodeContinuesWhenALongerCodeOnSaleBeginsWithIt) {
    // Long's code is stored with spaces around it, and the twins share a code. Short's 12 is
    // complete in itself and also the beginning of Long's code.
    const struct {
        const char* name;
        const char* code;
        bool available;
    } products[] = {{"Short", "12", true},
                    {"Long", " 1234567890128 ", true},
                    {"Twin A", "777", true},
                    {"Twin B", "777", true},
                    {"Gone", "999123", false}};
    std::vector<ProductEntity> rows;
    for (const auto& made : products) {
        ProductEntity p = product(QString::fromLatin1(made.name), std::nullopt, made.available);
        p.barcode = QString::fromLatin1(made.code);
        rows.push_back(p);
    }
    const ProductList list(rows);
    const catalogue_search::SearchIndex indexed(list);
    const catalogue_search::SearchIndex unread = catalogue_search::SearchIndex::withoutText(list);
    ASSERT_FALSE(unread.hasText());
    // 12 continues because 1234567890128 is longer and begins with it. The full 1234567890128 does
    // not, as an equal code is not a longer one; for the same reason 777 does not, although two
    // products carry it. 2 occurs inside Long's code but not at its start, and 999 could only lead
    // to Gone, which is not on sale.
    const std::pair<const char*, bool> cases[] = {{"1", true},
                                                  {"12", true},
                                                  {" 12 ", true},
                                                  {"123456789012", true},
                                                  {"1234567890128", false},
                                                  {"12345678901289", false},
                                                  {"7", true},
                                                  {"777", false},
                                                  {"2", false},
                                                  {"999", false},
                                                  {"", false}};
    // An index answers the same before its codes are sorted (as right after it is made, while
    // they are sorted aside) and after.
    ASSERT_EQ(indexed.text()->sortedBarcodes(), nullptr);
    // The unsorted round must come first: sortBarcodes changes the index itself, so its unsorted
    // state could not be tested afterwards.
    for (const bool sorted : {false, true}) {
        SCOPED_TRACE(sorted ? "sorted" : "not sorted yet");
        if (sorted) indexed.text()->sortBarcodes();
        ASSERT_EQ(indexed.text()->sortedBarcodes() != nullptr, sorted);
        for (const auto& [text, continues] : cases) {
            EXPECT_EQ(indexed.barcodeContinues(QString::fromLatin1(text)), continues) << text;
            EXPECT_EQ(unread.barcodeContinues(QString::fromLatin1(text)), continues) << text;
        }
    }
    // The three codes are 12, 1234567890128 and 777.
    EXPECT_EQ(indexed.text()->sortedBarcodes()->size(), 3u) << "each code once, on sale only";
}

// A long list is indexed on another thread: meanwhile its first products show, and a barcode
// asked for waits for the index rather than missing a product further down.
TEST(CatalogueModel, ALongListShowsItsFirstPageAndAnswersBarcodesOnceIndexed) {
    // With a threshold of 10, the 500 products are indexed aside, which gives the test an
    // incomplete model to look at.
    CatalogueModel model(CatalogueRules::forRegister(), nullptr, /*indexAsideFrom=*/10);
    std::vector<ProductEntity> rows;
    for (int i = 0; i < 500; ++i) {
        ProductEntity p = product(QStringLiteral("P%1").arg(i), QStringLiteral("c%1").arg(i % 7));
        p.barcode = QString::number(1000 + i);
        rows.push_back(p);
    }
    // The products use c0 to c6, but a chip needs a category to take its name from, so just these
    // two appear, sorted by name.
    model.setCategories({category("c6", "Six"), category("c0", "Zero")});
    model.setProducts(ProductList(rows));
    ASSERT_FALSE(model.isComplete());
    ASSERT_TRUE(model.hasProducts());
    EXPECT_EQ(model.products().size(), CatalogueModel::kFirstPage);
    EXPECT_EQ(chipNames(model), (QStringList{"Six", "Zero"})) << "chips of the whole list";

    std::optional<ProductEntity> found;
    // Product 450 has the barcode 1000 + 450 = 1450. The callback writes to found by reference, so
    // found has to live until it has run. It must not run yet, as the finished index is taken over
    // only when this thread handles events.
    model.afterComplete([&] { found = model.uniqueBarcode(QStringLiteral("1450")); });
    EXPECT_FALSE(found);
    ASSERT_TRUE(pumpUntil([&] { return model.isComplete(); }));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, QStringLiteral("P450"));
    EXPECT_EQ(model.visibleRows().size(), 500u);
}

TEST(CatalogueModel, TheLatestListWinsAndAnotherBusinessDropsALateIndex) {
    CatalogueModel model(CatalogueRules::forProducts(), nullptr, /*indexAsideFrom=*/1);
    std::vector<ProductEntity> rows;
    // Numbers are padded to three digits, P007 rather than P7, so that sorting by name gives the
    // order of the numbers.
    for (int i = 0; i < 300; ++i)
        rows.push_back(product(QStringLiteral("P%1").arg(i, 3, 10, QChar('0'))));
    model.setProducts(ProductList(rows));
    EXPECT_FALSE(model.hasProducts()) << "sorted by name: nothing until the index";
    // The second list is set before any events are handled, so the index of the first cannot have
    // been taken over yet. The 301 products of the second must be what shows, whichever build ends
    // first.
    rows.push_back(product("Zed"));
    model.setProducts(ProductList(rows));
    // Set while there is no index to search, the text has to be applied when the index arrives.
    model.setSearchText(QStringLiteral("zed"));
    ASSERT_TRUE(pumpUntil([&] { return model.isComplete(); }));
    EXPECT_EQ(model.products().size(), 301u);
    EXPECT_EQ(shownNames(model), QStringList{"Zed"});

    rows.push_back(product("Yak"));
    model.setProducts(ProductList(rows));
    // The reset falls between the start of the build for 302 products and the delivery of its
    // result. The callback below is registered after it and must not be run by that late result.
    model.reset();
    bool ran = false;
    model.afterComplete([&] { ran = true; });
    // The build begun before the reset has ended and its result has reached this thread.
    ASSERT_TRUE(CatalogueModel::indexPool().waitForDone(10000));
    // Waiting for the pool covers just the worker's part; the result still has to be handed over
    // as an event. Without these rounds an empty model would prove nothing.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(model.hasProducts()) << "the late index belonged to the business before";
    EXPECT_FALSE(ran);
}

TEST(CatalogueModel, AFirstPageShowsUntilTheWholeList) {
    CatalogueModel model(CatalogueRules::forRegister());
    // The categories come after the page.
    model.setFirstPage({product("Tea", "drinks")},
                       {QStringLiteral("drinks"), QStringLiteral("bakery")});
    EXPECT_TRUE(model.hasProducts());
    EXPECT_FALSE(model.isComplete());
    EXPECT_EQ(shownNames(model), QStringList{"Tea"});
    EXPECT_TRUE(chipNames(model).isEmpty());
    model.setCategories(sampleCategories());
    EXPECT_EQ(shownNames(model), QStringList{"Tea"});
    // No bakery product is on the page: its chip comes from the category ids passed along with the
    // page.
    EXPECT_EQ(chipNames(model), (QStringList{"Bakery", "Hot Drinks"}));
    bool bun = false;
    // The bun's barcode is not on the page, so the lookup has to wait for the whole list. Five
    // products complete the model within setProducts, which is why the result is checked without
    // pumping events.
    model.afterComplete([&] { bun = model.uniqueBarcode(QStringLiteral("4001234")).has_value(); });
    model.setProducts(sampleList());
    EXPECT_TRUE(model.isComplete());
    EXPECT_TRUE(bun);
    EXPECT_EQ(shownNames(model), (QStringList{"Tea", "latte", "Bun", "apple"}));
}

TEST(CatalogueModel, TheFirstPageIsTheFirstProductsOnSaleWithEveryCategoryInUse) {
    TestDb t;
    ProductRepositoryImpl repo(t.db);
    // P0, P2, P4, P6 and P7 are on sale, in c0, c2, c0, c2 and c3. The page of three therefore
    // ends at P4. P1 and P5 make up c1 and are both off sale, so c1 must be left out.
    for (int i = 0; i < 8; ++i) {
        ProductEntity p = product(QStringLiteral("P%1").arg(i), QStringLiteral("c%1").arg(i % 4),
                                  /*available=*/i % 2 == 0 || i == 7);
        await(repo.create(p));
    }
    // The helper fixes the business to b1, so the row is moved to b2 by SQL. It is on sale, and
    // its category x would turn up below if the business were ignored.
    await(repo.create(product("Other business", "x")));
    t.exec("UPDATE products SET business_id = 'b2' WHERE name = 'Other business'");
    const ProductFirstPage page = await(repo.firstPageOnSale(QStringLiteral("b1"), 3));
    // Names are compared because create gives each row a new id in place of the one set here.
    QStringList names;
    for (const ProductEntity& p : page.products) names << p.name;
    EXPECT_EQ(names, (QStringList{"P0", "P2", "P4"}));
    EXPECT_EQ(page.categoriesInUse, (QSet<QString>{"c0", "c2", "c3"}))
        << "P7 is on sale beyond the page; c1 has nothing on sale";
}
