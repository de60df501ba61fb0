// The register follows its catalogue in place: a sale's stock changes repaint the sold
// products' cards without rebuilding the grid, and the search follows renames, new products
// and barcodes.
#include <QSignalSpy>

#include "features/products/domain/catalogue_model.h"
#include "features/products/domain/catalogue_search.h"
#include "features/products/providers/product_repository_provider.h"
#include "features/sales/providers/sales_repository_provider.h"
#include "l10n/app_localizations.h"
#include "register_fixture.h"
#include "support/held_index_pool.h"

namespace {

class RegisterCatalogueUpdates : public RegisterFixture {
protected:
    QString stockOf(const QString& name) {
        ProductGridModel* model = screen->productModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->productAt(row).name == name) {
                return model->stockText(model->productAt(row),
                                        *lookupAppLocalizations(QLocale(QLocale::English)));
            }
        }
        return QStringLiteral("(no card)");
    }
    // `count` products "Item 0", "Item 1", ... with the barcodes 9000000, 9000001, ...
    void addItems(int count) {
        run([this, count](DbSession& s) {
            s.transaction([&] {
                for (int i = 0; i < count; ++i) {
                    s.execute(QStringLiteral("INSERT INTO products (id, business_id, name, price, "
                                             "stock_qty, barcode, created_at, updated_at) VALUES "
                                             "(?, ?, ?, 100, 10, ?, 1700000000, 1700000000)"),
                              {generateUuid(), business, QStringLiteral("Item %1").arg(i),
                               QStringLiteral("9%1").arg(i, 6, 10, QLatin1Char('0'))});
                }
            });
        });
    }
    void sell(const QString& productId, const QString& name, int64_t quantity) {
        auto sale = container->read(salesRepositoryProvider)
                        ->completeSale({.businessId = business,
                                        .lines = {{productId, name, 1.0, quantity}},
                                        .payments = {{QStringLiteral("Cash"), 1.0 * quantity}},
                                        .enforceStock = true});
        sale.waitForFinished();
    }
};

}  // namespace

// Over a large catalogue the register paints its first cards before the whole list is
// indexed; a barcode of a product further down, typed meanwhile, is added once it is.
TEST_F(RegisterCatalogueUpdates, ABarcodeTypedBeforeTheWholeListIsIndexedAddsItsProduct) {
    addBusiness();
    constexpr int kProducts = 3000;
    addItems(kProducts);
    HeldIndexPool held;
    mount();
    ASSERT_FALSE(screen->catalogue()->isComplete());
    EXPECT_EQ(screen->productModel()->rowCount(), int(CatalogueModel::kFirstPage))
        << "the first cards";

    typeLikeReader(QStringLiteral("9002999"));
    EXPECT_TRUE(cart().isEmpty()) << "not before the whole list is known";
    held.release();
    ASSERT_TRUE(pumpUntil([this] { return screen->catalogue()->isComplete(); }));
    ASSERT_TRUE(pumpUntil([this] { return screen->searchField()->text().isEmpty(); }));
    ASSERT_EQ(cart().lines().size(), 1u);
    EXPECT_EQ(cart().lines()[0].name, QStringLiteral("Item 2999"));
    EXPECT_EQ(cart().lines()[0].quantity, 1);
    EXPECT_EQ(screen->productModel()->rowCount(), kProducts);
}

// Opened before anything holds the business's products, the register shows the first page of
// cards while the whole list is read, with the cart as a sheet and with the cart beside the
// grid, which reads the whole list too.
TEST_F(RegisterCatalogueUpdates, TheFirstCardsShowBeforeTheWholeListWithEitherCart) {
    addBusiness();
    constexpr int kProducts = 200;
    addItems(kProducts);
    for (const int width : {700, 1280}) {
        SCOPED_TRACE(width);
        // A new container: nothing holds the list yet.
        screen.reset();
        useOverrides({});
        screen = std::make_unique<PosScreen>(*container, nullptr,
                                             std::make_unique<BarcodeFeedbackSounds>(nullptr));
        struct Seen {
            int cards;
            bool wholeListIn;
        };
        std::optional<Seen> first;
        QObject::connect(screen->catalogue(), &CatalogueModel::changed, screen.get(), [&] {
            const int cards = screen->productModel()->rowCount();
            if (first || cards == 0) return;
            first = Seen{cards, container->read(productsForBusinessProvider(business)).hasValue()};
        });
        screen->resize(width, 720);
        screen->show();
        ASSERT_TRUE(pumpUntil([&] {
            return screen->catalogue()->isComplete() &&
                   screen->productModel()->rowCount() == kProducts;
        }));
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(first->cards, int(CatalogueModel::kFirstPage));
        EXPECT_FALSE(first->wholeListIn) << "the first cards came with the whole list";
        EXPECT_EQ(screen->sideCartPanel() != nullptr, width >= 800);
    }
}

TEST_F(RegisterCatalogueUpdates, ASaleRepaintsTheSoldCardsAndKeepsTheGrid) {
    addBusiness({.blockOutOfStock = true});
    const QString tea = addProduct({.name = "Tea", .stock = 5});
    addProduct({.name = "Cake", .stock = 5});
    const QString soup = addProduct({.name = "Soup", .stock = 1});
    mount(1280, 720);
    ASSERT_TRUE(pumpUntil([&] { return gridNames() == QStringList({"Tea", "Cake", "Soup"}); }));
    QSignalSpy resets(screen->productModel(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(screen->productModel(), &QAbstractItemModel::dataChanged);
    sell(tea, "Tea", 2);
    ASSERT_TRUE(pumpUntil([&] { return stockOf("Tea") == "Stock 3"; }))
        << stockOf("Tea").toStdString();
    sell(soup, "Soup", 1);
    ASSERT_TRUE(pumpUntil([&] { return stockOf("Soup") == "Out of stock"; }));
    EXPECT_EQ(stockOf("Cake"), "Stock 5");
    EXPECT_EQ(resets.count(), 0) << "the grid keeps its rows";
    QStringList repainted;
    for (const QList<QVariant>& change : changes) {
        repainted << screen->productModel()->productAt(change[0].toModelIndex().row()).name;
    }
    repainted.removeDuplicates();
    EXPECT_EQ(repainted, QStringList({"Tea", "Soup"}));
    // The sold-out soup's card can no longer be tapped while stock blocks sales.
    tapCard("Soup");
    EXPECT_TRUE(cart().isEmpty());
}

TEST_F(RegisterCatalogueUpdates, TheSearchFollowsRenamesNewProductsAndBarcodes) {
    addBusiness();
    const QString tea = addProduct({.name = "Green tea", .barcode = "4001"});
    addProduct({.name = "Carrot cake", .sku = "CK-1"});
    mount(1280, 720);
    const auto search = [&](const QString& text) {
        screen->searchField()->setText(text);
        QCoreApplication::processEvents();
        return gridNames();
    };
    EXPECT_EQ(search("tea"), QStringList({"Green tea"}));
    auto repo = container->read(productRepositoryProvider);
    ProductEntity renamed = *[&] {
        auto read = repo->getById(tea);
        read.waitForFinished();
        return read.result();
    }();
    renamed.name = "Mint infusion";
    renamed.barcode = "5001";
    repo->update(renamed).waitForFinished();
    ASSERT_TRUE(pumpUntil([&] { return search("tea").isEmpty(); }));
    EXPECT_EQ(search("infusion"), QStringList({"Mint infusion"}));
    EXPECT_EQ(search("500"), QStringList({"Mint infusion"}));
    addProduct({.name = "Iced tea"});
    db->notifyUpdates({{QStringLiteral("products"), std::nullopt}});
    ASSERT_TRUE(pumpUntil([&] { return search("tea") == QStringList({"Iced tea"}); }));
    // A scanned barcode adds the product it names now, not the one it named before.
    search(QString());
    typeLikeReader("5001");
    ASSERT_EQ(cart().lines().size(), 1u);
    EXPECT_EQ(cart().lines()[0].productId, tea);
}

// The search reads each product's fields apart: no match runs from one field into the next,
// and every field matches in any case.
TEST(RegisterSearchIndex, MatchesWithinEachFieldInAnyCase) {
    std::vector<ProductEntity> products(3);
    products[0].id = "a";
    products[0].name = "Green Tea";
    products[0].sku = "GT-01";
    products[1].id = "b";
    products[1].name = "Cake";
    products[1].description = "with TEA icing";
    products[1].barcode = "4006";
    products[2].id = "c";
    products[2].name = "ab";
    products[2].sku = "cd";
    products[2].categoryId = "x";
    const catalogue_search::SearchIndex index(products);
    const std::vector<std::tuple<QString, std::optional<QString>, std::vector<int>>> cases = {
        {"", std::nullopt, {0, 1, 2}}, {"  TEA ", std::nullopt, {0, 1}},
        {"gt-0", std::nullopt, {0}},   {"400", std::nullopt, {1}},
        {"bc", std::nullopt, {}},      {"ab", QString("x"), {2}},
        {"tea", QString("x"), {}},     {"", QString("x"), {2}},
        {"e", std::nullopt, {0, 1}},   {"tea i", std::nullopt, {1}}};
    for (const auto& [query, category, expected] : cases) {
        SCOPED_TRACE(query.toStdString());
        EXPECT_EQ(index.visible(query, category), expected);
        // The same answer as matching each product on its own.
        std::vector<int> plain;
        for (size_t i = 0; i < products.size(); ++i) {
            if ((!category || products[i].categoryId == category) &&
                catalogue_search::matchesSearch(products[i],
                                                catalogue_search::normalizeQuery(query)))
                plain.push_back(int(i));
        }
        EXPECT_EQ(plain, expected);
    }
}

// The register makes its index without the search text and the text on another thread:
// until the text comes, and after, every search and scan answers as the whole index does.
// Products not on sale stand in the list but not in the index; a barcode two products share
// names neither.
TEST(RegisterSearchIndex, AnIndexWithoutItsTextAnswersAsTheWholeIndexBeforeAndAfterIt) {
    std::vector<ProductEntity> rows(5);
    const char* const names[] = {"Green Tea", "Cake", "Tea cake", "Hidden tea", "Soup"};
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].id = QString::number(i);
        rows[i].name = QString::fromUtf8(names[i]);
    }
    rows[0].barcode = " 4001 ";
    rows[1].barcode = "4002";
    rows[2].barcode = "4002";
    rows[3].barcode = "4003";
    rows[3].isAvailable = false;
    rows[4].sku = "SP-1";
    rows[4].categoryId = "x";
    const ProductList list(rows);
    const catalogue_search::SearchIndex whole(list);
    catalogue_search::SearchIndex index = catalogue_search::SearchIndex::withoutText(list);
    const auto names_of = [](const catalogue_search::SearchIndex& from,
                             const std::vector<int>& at) {
        QStringList out;
        for (int i : at) out << from.products()[size_t(i)].name;
        return out;
    };
    const std::vector<std::pair<QString, std::optional<QString>>> searches = {
        {"", std::nullopt}, {"tea", std::nullopt}, {"CAKE", std::nullopt},  {"sp-", std::nullopt},
        {"", QString("x")}, {"400", std::nullopt}, {"hidden", std::nullopt}};
    const QStringList scans = {"4001", " 4001", "4002", "4003", "", "SP-1"};
    for (int adopted = 0; adopted < 2; ++adopted) {
        SCOPED_TRACE(adopted ? "with its text" : "without its text");
        EXPECT_EQ(index.hasText(), adopted == 1);
        for (const auto& [query, category] : searches) {
            SCOPED_TRACE(query.toStdString());
            EXPECT_EQ(names_of(index, index.visible(query, category)),
                      names_of(whole, whole.visible(query, category)));
        }
        for (const QString& scan : scans) {
            SCOPED_TRACE(scan.toStdString());
            const std::optional<ProductEntity> found = index.uniqueBarcode(scan);
            const std::optional<ProductEntity> expected = whole.uniqueBarcode(scan);
            ASSERT_EQ(found.has_value(), expected.has_value());
            if (found) EXPECT_EQ(found->id, expected->id);
        }
        index.adoptText(catalogue_search::SearchIndex::makeText(list));
    }
    EXPECT_EQ(names_of(whole, whole.visible("tea", std::nullopt)),
              QStringList({"Green Tea", "Tea cake"}));
    ASSERT_TRUE(whole.uniqueBarcode("4001").has_value());
    EXPECT_EQ(whole.uniqueBarcode("4001")->id, "0");
    EXPECT_FALSE(whole.uniqueBarcode("4002").has_value());
    EXPECT_FALSE(whole.uniqueBarcode("4003").has_value());
}

// At 800×600 (three columns beside the cart) a card keeps an image tile and writes its stock
// line whole, in English and in German, out of stock or not.
TEST_F(RegisterCatalogueUpdates, SmallCardsKeepTheirImageTileAndTheWholeStockLine) {
    addBusiness({.blockOutOfStock = true});
    addProduct({.name = "Sparkling mineral water in a glass bottle", .stock = 0});
    addProduct({.name = "Tea", .stock = 12});
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        mountInWindow(QLocale(QLatin1String(language)), 800, 600);
        ProductGridView* grid = screen->productGrid();
        ProductGridModel* model = screen->productModel();
        ASSERT_TRUE(pumpUntil([&] { return model->rowCount() == 2 && grid->isVisible(); }));
        const auto* delegate = static_cast<ProductCardDelegate*>(grid->itemDelegate());
        const auto texts = lookupAppLocalizations(QLocale(QLatin1String(language)));
        for (int row = 0; row < model->rowCount(); ++row) {
            const ProductEntity& product = model->productAt(row);
            const QString stock = model->stockText(product, *texts);
            const auto layout = delegate->cardLayout(grid->visualRect(model->index(row)),
                                                     grid->font(), stock, product.stockQty < 1);
            SCOPED_TRACE(stock.toStdString());
            EXPECT_EQ(layout.stockLine, stock) << "the stock line is not cut";
            EXPECT_GE(layout.imageBox.height(), layout.inner.height() * 0.4 - 1);
            EXPECT_GE(layout.imageBox.height(), 40);
        }
        screen.reset();
        window.reset();
    }
}

namespace {

// A reader sends a barcode's digits and what follows them in one burst, with no turn of the
// event loop between the keys, over a catalogue long enough to be indexed on the pool.
class RegisterScanner : public RegisterCatalogueUpdates {
protected:
    static constexpr int kProducts = 3000;
    static QString barcodeOf(int i) {
        return QStringLiteral("9%1").arg(i, 6, 10, QLatin1Char('0'));
    }
    void addCatalogue() {
        addBusiness();
        run([this](DbSession& s) {
            s.transaction([&] {
                for (int i = 0; i < kProducts; ++i) {
                    s.execute(
                        QStringLiteral("INSERT INTO products (id, business_id, name, price, "
                                       "stock_qty, barcode, created_at, updated_at) VALUES "
                                       "(?, ?, ?, 100, 10, ?, 1700000000, 1700000000)"),
                        {generateUuid(), business, QStringLiteral("Item %1").arg(i), barcodeOf(i)});
                }
            });
        });
    }
    void burst(const QString& keys, std::optional<Qt::Key> after) {
        QTest::keyClicks(screen->searchField(), keys);
        if (after) QTest::keyClick(screen->searchField(), *after);
    }
    int quantityOf(const QString& name) {
        for (const CartLine& line : cart().lines()) {
            if (line.name == name) return int(line.quantity);
        }
        return 0;
    }
};

}  // namespace

TEST_F(RegisterScanner, OneScanAddsOneUnitWhateverEndsItAndWhenTheIndexComes) {
    const std::pair<const char*, std::optional<Qt::Key>> endings[] = {
        {"Enter", Qt::Key_Return}, {"Tab", Qt::Key_Tab}, {"nothing", std::nullopt}};
    addCatalogue();
    for (const bool indexIn : {false, true}) {
        for (const auto& [name, key] : endings) {
            SCOPED_TRACE(std::string(name) + (indexIn ? ", index in" : ", index not in"));
            std::optional<HeldIndexPool> held;
            if (!indexIn) held.emplace();
            mount();
            screen->searchField()->setFocus();
            if (indexIn) {
                ASSERT_TRUE(pumpUntil([this] { return screen->catalogue()->isComplete(); }));
            } else {
                ASSERT_FALSE(screen->catalogue()->isComplete());
            }
            burst(barcodeOf(1234), key);
            if (held) {
                EXPECT_TRUE(cart().isEmpty()) << "not before the whole list is known";
                held->release();
            }
            ASSERT_TRUE(pumpUntil([this] {
                return screen->catalogue()->isComplete() && screen->searchField()->text().isEmpty();
            }));
            EXPECT_EQ(quantityOf(QStringLiteral("Item 1234")), 1);
            EXPECT_EQ(cart().lines().size(), 1u);
            screen.reset();
            notifierOf(*container, posCartProvider).clear();
        }
    }
}

// What is typed after a scan's Enter stays in the field; a second scan in the same burst is
// a unit of its own.
TEST_F(RegisterScanner, WhatFollowsAScanInItsBurstIsKeptAndJudgedOnItsOwn) {
    addCatalogue();
    for (const bool indexIn : {false, true}) {
        SCOPED_TRACE(indexIn ? "index in" : "index not in");
        std::optional<HeldIndexPool> held;
        if (!indexIn) held.emplace();
        mount();
        if (indexIn) {
            ASSERT_TRUE(pumpUntil([this] { return screen->catalogue()->isComplete(); }));
        }
        burst(barcodeOf(7), Qt::Key_Return);
        burst(barcodeOf(8), Qt::Key_Return);
        burst(QStringLiteral("Item 12"), std::nullopt);
        if (held) held->release();
        ASSERT_TRUE(pumpUntil([this] {
            return screen->catalogue()->isComplete() &&
                   screen->searchField()->text() == QStringLiteral("Item 12");
        })) << screen->searchField()->text().toStdString();
        EXPECT_EQ(quantityOf(QStringLiteral("Item 7")), 1);
        EXPECT_EQ(quantityOf(QStringLiteral("Item 8")), 1);
        EXPECT_EQ(cart().lines().size(), 2u);
        // The text typed last is a search, and Enter on it takes its one match.
        burst(QStringLiteral("34"), Qt::Key_Return);
        ASSERT_TRUE(pumpUntil([this] { return screen->searchField()->text().isEmpty(); }));
        EXPECT_EQ(quantityOf(QStringLiteral("Item 1234")), 1);
        screen.reset();
        notifierOf(*container, posCartProvider).clear();
    }
}
