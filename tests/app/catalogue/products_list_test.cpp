#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVariantAnimation>
#include <cmath>

#include "catalogue_fixture.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/categories/providers/categories_stream_provider.h"
#include "features/categories/providers/category_repository_provider.h"
#include "features/products/presentation/product_csv_actions.h"
#include "l10n/app_localizations.h"
#include "shared/ui_support.h"
#include "support/database_fixture.h"
#include "support/held_index_pool.h"
#include "support/ui/cut_texts.h"
#include "support/ui/layouts_settled.h"
#include "support/ui/tab_chain.h"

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

class ProductsListTest : public CatalogueFixture {
protected:
    // The category chips shown, "All" among them: one per category once they are read.
    int chipCount() const {
        return int(
            list->chipRow()->findChildren<QAbstractButton*>(QStringLiteral("productsChip")).size());
    }
    // The availability pills' blends under way.
    int pillMotions() const {
        int count = 0;
        for (QVariantAnimation* motion : list->findChildren<QVariantAnimation*>())
            count += dynamic_cast<ProductListCardDelegate*>(motion->parent()) != nullptr;
        return count;
    }
};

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
    QAbstractButton* chip = nullptr;
    for (auto* c : list->findChildren<QAbstractButton*>(QStringLiteral("productsChip"))) {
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

// A long catalogue is indexed off the screen's thread: while the index pool is held the screen
// shows no cards, then the old ones while a change waits, and each index once it is in.
TEST_F(ProductsListTest, ALongCatalogueIsIndexedOffTheScreensThread) {
    addBusiness();
    constexpr int kProducts = 2500;
    run([this](DbSession& s) {
        s.transaction([&] {
            for (int i = 0; i < kProducts; ++i) {
                s.execute(QStringLiteral("INSERT INTO products (id, business_id, name, price, "
                                         "stock_qty, created_at, updated_at) VALUES (?, ?, ?, "
                                         "100, 10, 1700000000, 1700000000)"),
                          {generateUuid(), business, QStringLiteral("Item %1").arg(i)});
            }
        });
    });
    const auto listed = [this] {
        const auto value = container->read(productsForBusinessProvider(business));
        return value.hasValue() ? int(value.value().size()) : -1;
    };
    {
        HeldIndexPool held;
        mountList(1280, 800, {}, /*wait=*/false);
        ASSERT_TRUE(pumpUntil([&] { return listed() == kProducts; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(list->model()->rowCount(), 0);
        EXPECT_FALSE(list->catalogue()->isComplete());
        held.release();
        ASSERT_TRUE(pumpUntil([this] { return list->model()->rowCount() == kProducts; }));
    }
    HeldIndexPool held;
    addProduct({.name = "Zed"});
    // Written as a raw statement, which announces nothing of itself.
    run([](DbSession& s) { s.notifyUpdates({{QStringLiteral("products"), UpdateKind::insert}}); });
    ASSERT_TRUE(pumpUntil([&] { return listed() == kProducts + 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(list->model()->rowCount(), kProducts) << "the cards before, until the index is in";
    held.release();
    ASSERT_TRUE(pumpUntil([this] { return list->model()->rowCount() == kProducts + 1; }));
    EXPECT_EQ(gridNames().last(), QStringLiteral("Zed"));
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
    QAbstractButton* chip = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (auto* b : list->findChildren<QAbstractButton*>(QStringLiteral("productsChip"))) {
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

TEST_F(ProductsListTest, TheRefreshButtonAndF5ReadTheListsAgain) {
    addBusiness();
    addProduct({.name = "Tea"});
    mountList();
    EXPECT_EQ(list->refreshButton()->toolTip(), "Refresh");
    // Rows written with plain SQL announce nothing: only a refresh shows them.
    addProduct({.name = "Jam"});
    addCategory(QStringLiteral("Drinks"));
    // Every delivery an announcement would have started has landed by the end of settle().
    settle(*db);
    ASSERT_EQ(gridNames(), QStringList{"Tea"}) << "the new row is not announced";
    list->refreshButton()->click();
    ASSERT_TRUE(pumpUntil([this] { return gridNames().size() == 2; }));
    // The categories are a read of their own and may land after the products.
    EXPECT_TRUE(pumpUntil([this] {
        return list->chipRow()->findChildren<QAbstractButton*>("productsChip").size() == 2;
    }));
    addProduct({.name = "Bun"});
    list->activateWindow();
    QTest::keyClick(list.get(), Qt::Key_F5);
    ASSERT_TRUE(pumpUntil([this] { return gridNames().size() == 3; }));
}

// Twelve categories with names long and short: the chips keep their whole labels and the row
// scrolls, at every width and in every language, "All" first from the start side.
TEST_F(ProductsListTest, ManyChipsScrollInsteadOfBeingSqueezed) {
    addBusiness();
    const QStringList names{"Breakfast", "Drinks",     "Hot beverages", "Cold drinks",
                            "Bakery",    "Sandwiches", "Salads",        "Desserts",
                            "Snacks",    "Ice creams", "Fruit juices",  "مشروبات ساخنة"};
    for (const QString& name : names)
        addProduct({.name = name + " item", .categoryId = addCategory(name)});
    for (const char* language : {"en", "ar", "de"}) {
        for (const int width : {1280, 900, 480}) {
            mountListIn(QLocale(QString::fromLatin1(language)), width);
            ASSERT_TRUE(pumpUntil([this] { return chipCount() == 13; }, 60000));
            ASSERT_TRUE(layoutsSettle(window.get()));
            const QString where = QStringLiteral("%1 at %2 px").arg(language).arg(width);
            auto* scroll = list->findChild<QScrollArea*>(QStringLiteral("productsChipScroll"));
            const QList<QAbstractButton*> chips =
                list->chipRow()->findChildren<QAbstractButton*>(QStringLiteral("productsChip"));
            ASSERT_EQ(chips.size(), 13) << where.toStdString();
            int sum = 0;
            for (QAbstractButton* chip : chips) {
                const QFontMetrics metrics(chip->font());
                EXPECT_GE(chip->width(), chip->sizeHint().width())
                    << where.toStdString() << " " << chip->text().toStdString();
                EXPECT_GE(chip->width(), metrics.horizontalAdvance(chip->text()) + 28)
                    << where.toStdString() << " " << chip->text().toStdString();
                // Whole in height: no horizontal scroll bar eats into the row.
                const QRect inViewport(chip->mapTo(scroll->viewport(), QPoint(0, 0)), chip->size());
                EXPECT_GE(inViewport.top(), 0) << where.toStdString();
                EXPECT_LE(inViewport.bottom(), scroll->viewport()->height() - 1)
                    << where.toStdString();
                sum += chip->width();
            }
            EXPECT_GE(list->chipRow()->width(), sum) << where.toStdString();
            EXPECT_GT(scroll->horizontalScrollBar()->maximum(), 0)
                << where.toStdString() << ": the row scrolls";
            const QAbstractButton* all = chips.first();
            const QAbstractButton* first = chips.at(1);
            if (QString::fromLatin1(language) == "ar")
                EXPECT_GT(all->x(), first->x()) << where.toStdString() << ": All at the right";
            else
                EXPECT_LT(all->x(), first->x()) << where.toStdString();
        }
    }
}

namespace {

// The columns of `area` in `image` that hold ink: pixels far from the ground colour.
QList<int> inkColumns(const QImage& image, const QRectF& area, const QColor& ground) {
    QList<int> columns;
    const QRect box = area.toAlignedRect().intersected(image.rect());
    for (int x = box.left(); x <= box.right(); ++x) {
        for (int y = box.top(); y <= box.bottom(); ++y) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - ground.red()) + std::abs(p.green() - ground.green()) +
                    std::abs(p.blue() - ground.blue()) >
                120) {
                columns << x;
                break;
            }
        }
    }
    return columns;
}

}  // namespace

// In Arabic the card reads from the right: the image tile and the name at the right, and the
// category's label right beside its icon; in English the same from the left.
TEST_F(ProductsListTest, CardsReadFromTheirStartSide) {
    addBusiness();
    const QString drinks = addCategory(QStringLiteral("مشروبات"), QStringLiteral("drinks"));
    addProduct({.name = "قهوة عربية", .categoryId = drinks});
    for (const auto& [language, direction] :
         {std::pair{"ar", Qt::RightToLeft}, std::pair{"en", Qt::LeftToRight}}) {
        mountListIn(QLocale(QString::fromLatin1(language)), 1280);
        // The card names its category once the categories are read.
        ASSERT_TRUE(pumpUntil([this] { return chipCount() == 2; }, 60000));
        ASSERT_TRUE(layoutsSettle(window.get()));
        const ProductCardGeometry g = ProductCardGeometry::of(list->grid()->cardRect(0), direction);
        const bool rtl = direction == Qt::RightToLeft;
        if (rtl) {
            EXPECT_NEAR(g.image.right(), g.card.right() - 10, 1) << "the image at the right";
            EXPECT_LT(g.name.right(), g.image.left());
        } else {
            EXPECT_NEAR(g.image.left(), g.card.left() + 10, 1);
        }
        const QImage shot = list->grid()->viewport()->grab().toImage();
        const qreal dpr = shot.devicePixelRatio();
        ASSERT_EQ(dpr, 1.0);
        const QColor ground = shot.pixelColor(
            QPointF(g.name.center().x(), (g.categoryRow.bottom() + g.price.top()) / 2).toPoint());
        // The name keeps to its start side.
        const QList<int> name = inkColumns(shot, g.name, ground);
        ASSERT_FALSE(name.isEmpty()) << language;
        if (rtl)
            EXPECT_GE(name.last(), g.name.right() - 8) << language;
        else
            EXPECT_LE(name.first(), g.name.left() + 8) << language;
        // The label sits right beside its icon, at the start of the row.
        const QRectF icon = g.fromStart(g.categoryRow, 0, 16);
        const QRectF rest = g.fromStart(g.categoryRow, 17, g.categoryRow.width() * 0.5);
        const QList<int> label = inkColumns(shot, rest, ground);
        ASSERT_FALSE(label.isEmpty()) << language;
        if (rtl)
            EXPECT_LE(icon.left() - label.last(), 10) << language;
        else
            EXPECT_LE(label.first() - icon.right(), 10) << language;
    }
}

// The list's own texts (app bar, toolbar, chips) are whole at the usual widths in English,
// Arabic and German, and in Arabic the search field comes first from the right.
TEST_F(ProductsListTest, NoTextIsCutAtAnyWidthOrLanguage) {
    const ScopedAppTheme theme;
    addBusiness();
    const QString drinks = addCategory(QStringLiteral("Drinks"), QStringLiteral("drinks"));
    addProduct({.name = "Tea", .categoryId = drinks});
    for (const char* language : {"en", "ar", "de"}) {
        for (const int width : {1280, 900, 480}) {
            mountListIn(QLocale(QString::fromLatin1(language)), width);
            ASSERT_TRUE(pumpUntil([this] { return chipCount() == 2; }, 60000));
            ASSERT_TRUE(layoutsSettle(window.get()));
            EXPECT_EQ(cutTexts(list.get()), QStringList()) << language << " at " << width;
            if (width >= 600) {
                const auto x = [this](const QWidget* w) {
                    return w->mapTo(list.get(), QPoint()).x();
                };
                auto* count = list->findChild<QLabel*>(QStringLiteral("productsCount"));
                EXPECT_EQ(QString::fromLatin1(language) == "ar", x(list->searchField()) > x(count))
                    << language << " at " << width;
            }
        }
    }
}

// The add button floats in the bottom corner at the end side of the page from the first
// showing on, at any width, not only after the window has been resized once.
TEST_F(ProductsListTest, TheAddButtonSitsInsideTheBottomCornerFromTheStart) {
    addBusiness();
    addProduct({.name = "Tea"});
    for (const int width : {1280, 900, 480}) {
        mountList(width, 800);
        auto* add = list->findChild<QPushButton*>(QStringLiteral("productsAddButton"));
        ASSERT_NE(add, nullptr);
        const QWidget* page = add->parentWidget();
        ASSERT_TRUE(pumpUntil([&] { return page->size() == list->size(); }));
        EXPECT_TRUE(page->rect().contains(add->geometry())) << width;
        EXPECT_EQ(add->geometry().right(), page->width() - 1 - 16) << width;
        EXPECT_EQ(add->geometry().bottom(), page->height() - 1 - 16) << width;
    }
}

// In Arabic the add button floats in the bottom corner at the end side, the left, as the rest
// of the page mirrors; it goes back to the right when the layout turns left to right.
TEST_F(ProductsListTest, TheAddButtonFollowsTheEndSideOfTheLayout) {
    addBusiness();
    addProduct({.name = "Tea"});
    mountListIn(QLocale(QStringLiteral("ar")), 1280);
    auto* add = list->findChild<QPushButton*>(QStringLiteral("productsAddButton"));
    ASSERT_NE(add, nullptr);
    const QWidget* page = add->parentWidget();
    ASSERT_TRUE(pumpUntil([&] { return page->size() == list->size(); }));
    EXPECT_EQ(add->geometry().left(), 16);
    EXPECT_EQ(add->geometry().bottom(), page->height() - 1 - 16);
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    QCoreApplication::processEvents();
    EXPECT_EQ(add->geometry().right(), page->width() - 1 - 16);
    EXPECT_EQ(add->geometry().bottom(), page->height() - 1 - 16);
}

// The count pill's ends are half circles whatever its height: along each row of pixels its
// ground starts and ends where a circle of half its height puts them. The Arabic count is
// taller than the English one for the marks above and below its letters, and a fixed corner
// radius turned it into a rounded box.
TEST_F(ProductsListTest, TheCountPillIsRoundEndedInEveryLanguage) {
    const ScopedAppTheme theme;
    addBusiness();
    for (const char* name : {"Tea", "Coffee", "Juice", "Water", "Cake", "Bun"}) {
        addProduct({.name = name});
    }
    for (const char* language : {"en", "ar", "de"}) {
        SCOPED_TRACE(language);
        mountListIn(QLocale(QString::fromLatin1(language)), 1280);
        ASSERT_TRUE(layoutsSettle(window.get()));
        auto* pill = list->findChild<QLabel*>(QStringLiteral("productsCount"));
        ASSERT_NE(pill, nullptr);
        const QImage shot =
            list->grab(QRect(pill->mapTo(list.get(), QPoint()), pill->size())).toImage();
        ASSERT_EQ(shot.devicePixelRatio(), 1.0);
        // The corner pixel lies outside any rounded end: the toolbar's own ground.
        const QColor ground = shot.pixelColor(0, 0);
        const auto filled = [&](int x, int y) {
            const QColor p = shot.pixelColor(x, y);
            return std::abs(p.red() - ground.red()) + std::abs(p.green() - ground.green()) +
                       std::abs(p.blue() - ground.blue()) >
                   24;
        };
        const qreal radius = shot.height() / 2.0;
        ASSERT_GT(shot.width(), shot.height());
        for (int y = 1; y < shot.height() - 1; ++y) {
            int first = -1, last = -1;
            for (int x = 0; x < shot.width(); ++x) {
                if (!filled(x, y)) continue;
                if (first < 0) first = x;
                last = x;
            }
            const qreal dy = y + 0.5 - radius;
            const qreal inset = radius - std::sqrt(std::max(0.0, radius * radius - dy * dy));
            EXPECT_NEAR(first, inset, 1.5) << "row " << y << " of " << shot.height();
            EXPECT_NEAR(last + 1, shot.width() - inset, 1.5) << "row " << y;
        }
    }
}

// The availability pill holds its whole word, "On" and "Off", in English, Arabic and German:
// the painted word keeps clear of the edges of the room beside the icon, where a pill too
// narrow for it cuts it off.
TEST_F(ProductsListTest, TheAvailabilityPillHoldsItsWholeWordInEveryLanguage) {
    addBusiness();
    addProduct({.name = "Apple"});
    addProduct({.name = "Bun", .isAvailable = false});
    const QColor onGround(0xD1, 0xFA, 0xE5);
    for (const char* language : {"en", "ar", "de"}) {
        mountListIn(QLocale(QString::fromLatin1(language)), 900);
        ASSERT_TRUE(layoutsSettle(window.get()));
        const QImage shot = list->grid()->viewport()->grab().toImage();
        ASSERT_EQ(shot.devicePixelRatio(), 1.0);
        for (const char* name : {"Apple", "Bun"}) {
            SCOPED_TRACE(std::string(language) + " " + name);
            const ProductCardGeometry g = list->grid()->cardGeometry(rowOf(name));
            EXPECT_TRUE(g.card.contains(g.pill));
            EXPECT_FALSE(g.price.intersects(g.pill)) << "the price keeps its own room";
            // The room of the word: after the icon, 6 px short of the end.
            const QRectF room = g.fromStart(g.pill, 26, g.pill.width() - 32).adjusted(0, 4, 0, -4);
            const QColor ground = shot.pixelColor(g.fromStart(g.pill, 2, 1).center().toPoint());
            if (QString::fromLatin1(name) == "Apple") EXPECT_EQ(ground, onGround);
            const QList<int> ink = inkColumns(shot, room, ground);
            ASSERT_FALSE(ink.isEmpty());
            EXPECT_GT(ink.first(), int(room.left()) + 1);
            EXPECT_LT(ink.last(), int(room.right()) - 1);
        }
    }
}

TEST_F(ProductsListTest, TheAvailabilityPillBlendsIntoItsNewLook) {
    addBusiness();
    addProduct({.name = "Tea"});
    mountList();
    const QColor onGround(0xD1, 0xFA, 0xE5);
    const auto ground = [this] {
        const ProductCardGeometry g = list->grid()->cardGeometry(rowOf("Tea"));
        const QImage shot = list->grid()->viewport()->grab().toImage();
        return shot.pixelColor(g.fromStart(g.pill, 2, 1).center().toPoint());
    };
    ASSERT_EQ(ground(), onGround);
    clickCardAt("Tea", [](const ProductCardGeometry& g) { return g.pill.center(); });
    ASSERT_TRUE(pumpUntil([this] {
        return list->updatingIds().isEmpty() && !list->model()->productAt(0).isAvailable;
    }));
    // The change is not instant: the first paint of the new state still shows the old ground.
    const QColor first = ground();
    EXPECT_EQ(first, onGround);
    QColor settled;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            settled = ground();
            return settled == ground() && settled != first;
        },
        60000));
    // At rest it keeps one look: once the blend's motion is gone, pictures taken again match
    // and start no new one.
    ASSERT_TRUE(pumpUntil([this] { return pillMotions() == 0; }, 60000));
    settled = ground();
    QCoreApplication::processEvents();
    EXPECT_EQ(ground(), settled);
    QCoreApplication::processEvents();
    EXPECT_EQ(pillMotions(), 0);
    EXPECT_NE(settled, onGround);
    EXPECT_GT(first.green() - settled.green(), 0) << "the green ground gave way to the off one";
}

// From the search field Tab goes along the category chips and round the page back to the
// field, every stop showing its focus; Space or Enter chooses a chip, which keeps the focus.
TEST_F(ProductsListTest, TabReachesOnlyStopsThatShowTheirFocusAndSpaceOrEnterChoosesAChip) {
    addBusiness();
    const QString drinks = addCategory(QStringLiteral("Drinks"));
    const QString bakery = addCategory(QStringLiteral("Bakery"));
    addProduct({.name = "Tea", .categoryId = drinks});
    addProduct({.name = "Bread", .categoryId = bakery});
    addProduct({.name = "Milk"});
    mountList();
    ASSERT_TRUE(pumpUntil([this] { return chipCount() == 3; }));
    list->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list.get()));
    QLineEdit* search = list->searchField();
    QTest::mouseClick(search, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), search);

    key_bursts::press(list.get(), Qt::Key_Tab);
    const std::vector<tab_chain::Stop> stops = tab_chain::walk(
        list.get(), [&](QWidget* w) { return w == search; }, 20);
    QStringList names;
    QStringList chips;
    for (const tab_chain::Stop& stop : stops) {
        EXPECT_TRUE(stop.shown && stop.drawsFocus) << tab_chain::nameOf(stop.widget);
        names << stop.widget->objectName();
        if (stop.widget->objectName() == QStringLiteral("productsChip"))
            chips << static_cast<QAbstractButton*>(stop.widget)->text();
    }
    ASSERT_EQ(QApplication::focusWidget(), search) << "Tab comes round to the search field";
    EXPECT_EQ(names,
              (QStringList{"productsChip", "productsChip", "productsChip", "productsAddButton",
                           "productsRefreshButton", "productsImportExport", "productsRestock",
                           "productsSearchField"}));
    EXPECT_EQ(chips, (QStringList{"All", "Drinks", "Bakery"})) << "as the chips are shown";

    // Drinks by Space, Bakery by Enter, All by the keypad's Enter.
    key_bursts::press(list.get(), Qt::Key_Tab);
    key_bursts::press(list.get(), Qt::Key_Tab);
    auto* chip = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    ASSERT_NE(chip, nullptr);
    ASSERT_EQ(chip->text(), "Drinks");
    key_bursts::press(list.get(), Qt::Key_Space);
    EXPECT_EQ(gridNames(), QStringList{"Tea"});
    EXPECT_EQ(QApplication::focusWidget(), chip);
    key_bursts::press(list.get(), Qt::Key_Tab);
    key_bursts::press(list.get(), Qt::Key_Return);
    EXPECT_EQ(gridNames(), QStringList{"Bread"});
    key_bursts::press(list.get(), Qt::Key_Backtab);
    key_bursts::press(list.get(), Qt::Key_Backtab);
    key_bursts::sendKey(list.get(), Qt::Key_Enter, QStringLiteral("\r"), Qt::KeypadModifier);
    EXPECT_EQ(gridNames().size(), 3);
    EXPECT_EQ(qobject_cast<QAbstractButton*>(QApplication::focusWidget())->text(), "All");
}
