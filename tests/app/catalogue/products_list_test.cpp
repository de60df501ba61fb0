#include <QLineEdit>
#include <QScrollArea>

#include "catalogue_fixture.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/categories/providers/categories_stream_provider.h"
#include "features/categories/providers/category_repository_provider.h"
#include "features/products/presentation/product_csv_actions.h"
#include "l10n/app_localizations.h"
#include "shared/ui_support.h"

namespace {

// Records what the import/export menu hands on.
class RecordingCsv : public ProductCsvActions {
public:
    void exportStockPdf(QWidget*, const std::vector<ProductEntity>& products,
                        const QHash<QString, QString>& names, const QString& currency) override {
        record("pdf", products);
        categoryNames = names;
        this->currency = currency;
    }
    void exportStockCsv(QWidget*, const std::vector<ProductEntity>& products,
                        const QHash<QString, QString>&) override {
        record("csv", products);
    }
    void importCsv(QWidget*, const QString& businessId,
                   const std::vector<ProductEntity>& products) override {
        record("import:" + businessId, products);
    }
    void shareTemplate(QWidget*) override { calls << "template"; }

    void record(const QString& what, const std::vector<ProductEntity>& products) {
        QStringList names;
        for (const ProductEntity& p : products) names << p.name;
        calls << what + "=" + names.join(",");
    }
    QStringList calls;
    QHash<QString, QString> categoryNames;
    QString currency;
};

class ProductsListTest : public CatalogueFixture {};

}  // namespace

TEST_F(ProductsListTest, ShowsTheCatalogueSortedFilteredAndCounted) {
    addBusiness();
    const QString drinks = addCategory(QStringLiteral("Drinks"), QStringLiteral("drinks"));
    addProduct({.name = "latte", .sku = "SKU-LAT-9", .categoryId = drinks});
    addProduct({.name = "Bun", .barcode = "400123"});
    addProduct({.name = "Apple", .description = "Green and crisp"});
    mountList();
    EXPECT_EQ(gridNames(), (QStringList{"Apple", "Bun", "latte"}));
    auto* count = list->findChild<QLabel*>(QStringLiteral("productsCount"));
    EXPECT_EQ(count->text(), "3 items");

    list->searchField()->setText(QStringLiteral("sku-lat"));
    EXPECT_EQ(gridNames(), QStringList{"latte"});
    EXPECT_EQ(count->text(), "1 item");
    list->searchField()->setText(QStringLiteral("drinks"));
    EXPECT_EQ(gridNames(), QStringList{"latte"}) << "the category name is searched too";
    list->searchField()->setText(QStringLiteral("nothing like it"));
    auto* noMatch = list->findChild<QWidget*>(QStringLiteral("productsNoMatch"));
    EXPECT_TRUE(noMatch->isVisible());
    list->searchField()->clear();

    // A chip narrows to its category; a deleted category falls back to all.
    QPushButton* chip = nullptr;
    for (auto* c : list->findChildren<QPushButton*>(QStringLiteral("productsChip"))) {
        if (c->property("categoryId").toString() == drinks) chip = c;
    }
    ASSERT_NE(chip, nullptr);
    chip->click();
    EXPECT_EQ(gridNames(), QStringList{"latte"});
    list->searchField()->setText(QStringLiteral("   "));
    EXPECT_EQ(gridNames(), QStringList{"latte"}) << "spaces only keep the category";
    list->searchField()->clear();
    {
        auto removed = container->read(categoryRepositoryProvider)->deleteCategory(drinks);
        EXPECT_TRUE(pumpUntil([&] { return removed.isFinished(); }));
    }
    ASSERT_TRUE(pumpUntil([this] { return gridNames().size() == 3; }));
    EXPECT_FALSE(list->findChild<QScrollArea*>(QStringLiteral("productsChipScroll"))->isVisible())
        << "no categories, no chip bar";
}

TEST_F(ProductsListTest, AnEmptyCatalogueShowsItsEmptyStateAndNoBusinessItsMessage) {
    mountList(1280, 800, {}, false);
    ASSERT_TRUE(pumpUntil([this] { return container->read(businessesStreamProvider).hasValue(); }));
    EXPECT_TRUE(list->findChild<QWidget*>(QStringLiteral("productsNoBusiness"))->isVisible());
    addBusiness();
    container->invalidate(businessesStreamProvider);
    ASSERT_TRUE(pumpUntil([this] {
        return list->findChild<QWidget*>(QStringLiteral("productsEmpty"))->isVisible();
    }));
    EXPECT_FALSE(list->findChild<QWidget*>(QStringLiteral("productsToolbar"))->isVisible());
    EXPECT_TRUE(list->addButton()->isVisible());
}

TEST_F(ProductsListTest, ColumnsFollowTheWidth) {
    struct Case {
        int width, columns;
    };
    for (const Case& c :
         {Case{1499, 3}, Case{1500, 4}, Case{1100, 3}, Case{1099, 2}, Case{720, 2}, Case{719, 1}}) {
        EXPECT_EQ(ProductListGridView::columnsForWidth(c.width), c.columns) << c.width;
    }
    addBusiness();
    for (int i = 0; i < 9; ++i) addProduct({.name = QStringLiteral("P%1").arg(i)});
    mountList(1500, 800);
    EXPECT_EQ(list->grid()->columnCount(), 4);
    // Four cards side by side on the first row.
    const int top = list->grid()->cardRect(0).top();
    EXPECT_EQ(list->grid()->cardRect(3).top(), top);
    EXPECT_GT(list->grid()->cardRect(4).top(), top);
    list->resize(719, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->grid()->columnCount(), 1);
}

TEST_F(ProductsListTest, TheAvailabilityPillWritesOnceAndNeverTheStockItRead) {
    addBusiness();
    const QString tea = addProduct({.name = "Tea", .stock = 10});
    mountList();
    // A sale moves the stock after the grid read it.
    run([tea](DbSession& s) {
        s.execute(QStringLiteral("UPDATE products SET stock_qty = 4 WHERE id = ?"), {tea});
    });
    clickCardAt("Tea", [](const ProductCardGeometry& g) { return g.pill.center(); });
    EXPECT_TRUE(list->updatingIds().contains(tea));
    clickCardAt("Tea", [](const ProductCardGeometry& g) { return g.pill.center(); });
    ASSERT_TRUE(pumpUntil([this] { return list->updatingIds().isEmpty(); }));
    EXPECT_EQ(scalar(QStringLiteral("SELECT is_available FROM products")), 0)
        << "the second tap while the write ran did nothing";
    EXPECT_EQ(scalar(QStringLiteral("SELECT stock_qty FROM products")), 4);
    ASSERT_TRUE(pumpUntil([this] { return !list->model()->productAt(0).isAvailable; }));
    EXPECT_EQ(list->model()->productAt(0).stockQty, 4);
}

TEST_F(ProductsListTest, CardMenuOffersStockHistoryOnlyForTrackedGoods) {
    addBusiness();
    addProduct({.name = "Tracked"});
    addProduct({.name = "Untracked", .tracksStock = false});
    addProduct({.name = "Service", .isService = true});
    mountList();
    for (const char* name : {"Tracked", "Untracked", "Service"}) {
        clickCardAt(name, [](const ProductCardGeometry& g) { return g.menu.center(); });
        QMenu* menu = nullptr;
        EXPECT_TRUE(pumpUntil(
            [&] { return (menu = list->findChild<QMenu*>(QStringLiteral("productCardMenu"))); }));
        ASSERT_NE(menu, nullptr);
        EXPECT_NE(menu->findChild<QAction*>(QStringLiteral("productCardEdit")), nullptr);
        EXPECT_EQ(menu->findChild<QAction*>(QStringLiteral("productCardHistory")) != nullptr,
                  QString(name) == "Tracked")
            << name;
        menu->close();
        delete menu;
    }
    // The badges read as the stock table says.
    const AppLocalizations& t = textsFor(nullptr);
    ProductEntity p;
    p.stockQty = -3;
    EXPECT_EQ(ProductListModel::badgeText(p, t), "Out of stock");
    p.stockQty = 7;
    EXPECT_EQ(ProductListModel::badgeText(p, t), "7 units");
    p.isService = true;
    EXPECT_EQ(ProductListModel::badgeText(p, t), "Service");
    p.isService = false;
    p.tracksStock = false;
    EXPECT_EQ(ProductListModel::badgeText(p, t), "Not tracked");
}

TEST_F(ProductsListTest, ExportsTakeTheCategoryNotTheSearchAndAnEmptyListWarns) {
    addBusiness();
    const QString c = addCategory(QStringLiteral("Tea"));
    addProduct({.name = "b", .categoryId = c});
    addProduct({.name = "A"});
    addProduct({.name = "a", .categoryId = c});
    auto csv = std::make_shared<RecordingCsv>();
    mountList(1280, 800, csv);
    list->searchField()->setText(QStringLiteral("zzz"));
    list->runCsvAction(ProductsListScreen::CsvAction::exportCsv);
    list->runCsvAction(ProductsListScreen::CsvAction::exportPdf);
    list->runCsvAction(ProductsListScreen::CsvAction::importCsv);
    list->runCsvAction(ProductsListScreen::CsvAction::downloadTemplate);
    EXPECT_EQ(csv->calls,
              (QStringList{"csv=A,a,b", "pdf=A,a,b", "import:" + business + "=b,A,a", "template"}));
    EXPECT_EQ(csv->categoryNames.value(c), "Tea");
    EXPECT_EQ(csv->currency, "USD");

    // A category without products exports nothing.
    const QString empty = addCategory(QStringLiteral("Empty"));
    container->invalidate(categoriesForBusinessProvider(business));
    QPushButton* chip = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (auto* b : list->findChildren<QPushButton*>(QStringLiteral("productsChip"))) {
            if (b->property("categoryId").toString() == empty) chip = b;
        }
        return chip != nullptr;
    }));
    chip->click();
    csv->calls.clear();
    list->runCsvAction(ProductsListScreen::CsvAction::exportCsv);
    EXPECT_TRUE(csv->calls.isEmpty());
    EXPECT_EQ(noticeIn(list.get()), "No products to export.");
}

TEST_F(ProductsListTest, TheImportExportMenuListsItsEntriesInOrder) {
    addBusiness();
    addProduct({.name = "Tea"});
    mountList();
    QStringList names;
    for (QAction* a : list->importExportMenu()->actions()) {
        names << (a->isSeparator() ? "-" : a->objectName());
        EXPECT_TRUE(a->isEnabled());
    }
    EXPECT_EQ(names, (QStringList{"csvExportPdf", "csvExportCsv", "-", "csvDownloadTemplate",
                                  "csvImportCsv"}));
}

TEST_F(ProductsListTest, RestockAndTheCardOpenTheirPages) {
    addBusiness();
    addProduct({.name = "Tea"});
    mountList();
    list->restockButton()->click();
    auto* page = list->findChild<QWidget*>(QStringLiteral("stockAdjustmentScreen"));
    ASSERT_NE(page, nullptr);
    page->close();
    clickCardAt("Tea", [](const ProductCardGeometry& g) { return g.image.center(); });
    ProductFormScreen* opened = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        opened = list->findChild<ProductFormScreen*>();
        return opened && opened->page() == ProductFormScreen::Page::form;
    }));
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isEditing());
    EXPECT_EQ(opened->nameField()->text(), "Tea");
}
