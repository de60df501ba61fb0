/*
 * Drives the add-items screen with key events alone and reads the outcome from the selection, the
 * search text, the grid's current card and the focus widget. A test first stores three products
 * with addMenu, then calls open, which builds the screen in a window of its own and waits for the
 * search to take the focus. Tests that run in both languages close the window after each round, so
 * the next screen starts with nothing picked. Effects that may come later than a key are awaited
 * with pumpUntil before they are checked.
 */
#include <QAbstractButton>

#include "features/products/domain/catalogue_model.h"
#include "features/restaurant/presentation/add_order_items_screen.h"
#include "restaurant_fixture.h"
#include "shared/busy_button.h"
#include "shared/card_grid_view.h"
#include "support/ui/key_bursts.h"
#include "support/ui/tab_chain.h"

// Add items from the keyboard alone: keys go through the window to whatever has the focus.
namespace {

using key_bursts::burst;
using key_bursts::press;

// Holds the menu, the window and the look-ups that the keyboard tests share. A second open in the
// same test reuses the mounted container and builds only a new window.
class AddItemsKeys : public RestaurantFixture {
protected:
    // The names serve the searches: "fish" matches one product, "tea" matches both Tea and
    // Teacake. Only Fish soup has a category, so the Soups chip leaves one card.
    void addMenu() {
        addBusiness();
        const QString soups = addCategory(QStringLiteral("Soups"));
        addProduct(
            {.name = "Fish soup", .barcode = QStringLiteral("4006381333931"), .categoryId = soups});
        addProduct({.name = "Tea", .barcode = QStringLiteral("5012345678900")});
        addProduct({.name = "Teacake"});
    }
    // The window owns the returned screen, so the pointer must not be used after close().
    AddOrderItemsScreen* open(const QLocale& language) {
        // Runs on the first open of a test only. Whatever `screen` holds is released before the
        // test's own window is made.
        if (!entity) {
            mount();
            entity = container->read(effectiveBusinessProvider);
            screen.reset();
        }
        SaleEntity sale;
        sale.id = generateUuid();
        sale.saleNumber = "TM-T1-00001";
        window = std::make_unique<QWidget>();
        scope = new AppLocalizationsScope({language}, window.get());
        // This sets the direction of the whole application, not of one window, which is why
        // close() has to put it back.
        QGuiApplication::setLayoutDirection(scope->locale().textDirection());
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* add = new AddOrderItemsScreen(*container, *entity, sale, window.get());
        layout->addWidget(add);
        window->resize(1280, 800);
        window->show();
        // Qt reports a focus widget only while a window of the application is active, so the wait
        // comes before the focus check and before any key.
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        EXPECT_TRUE(key_bursts::focusedByItself(add->searchField(), [add] {
            return add->catalogue()->isComplete();
        })) << "the search has the focus when the page opens";
        return add;
    }
    // Destroys the window with its screen and language scope. Without the reset of the direction,
    // whatever is laid out after an Arabic round would start mirrored.
    void close() {
        window.reset();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
    // Looks among the cards now shown only: a product that the search or a chip has filtered out
    // gives -1, while a shown one that is not picked gives 0.
    static int64_t unitsOf(AddOrderItemsScreen* add, const QString& name) {
        for (int row = 0; row < add->productModel()->rowCount(); ++row) {
            const ProductEntity& product = add->productModel()->productAt(row);
            if (product.name == name) return add->selection().quantityOf(product.id);
        }
        return -1;
    }
    // Empty until the first open, which takes that as the sign that nothing is mounted yet.
    std::optional<BusinessEntity> entity;
};

// One language for each reading direction.
const char* const kLanguages[] = {"en", "ar"};

}  // namespace

TEST_F(AddItemsKeys, EnterOnASearchWithOneMatchAddsAUnit) {
    addMenu();
    for (const char* language : kLanguages) {
        SCOPED_TRACE(language);
        AddOrderItemsScreen* add = open(QLocale(QString::fromLatin1(language)));
        // The Enter follows the letters without a wait in the test, so it must act on the words
        // typed and not on the cards shown at that moment.
        burst(window.get(), QStringLiteral("fish"), Qt::Key_Return);
        EXPECT_EQ(unitsOf(add, QStringLiteral("Fish soup")), 1);
        EXPECT_TRUE(pumpUntil([&] { return add->searchField()->text().isEmpty(); }));
        // Two matches: nothing is added and the words stay to be narrowed.
        burst(window.get(), QStringLiteral("tea"), Qt::Key_Return);
        // What follows the Enter first: the search narrowed to its two matches.
        ASSERT_TRUE(pumpUntil([&] { return add->productModel()->rowCount() == 2; }));
        // Still the one Fish soup from before. The count covers the whole selection, so adding Tea
        // or Teacake would make it 2.
        EXPECT_EQ(add->selection().units(), 1);
        EXPECT_EQ(add->searchField()->text(), "tea");
        EXPECT_EQ(QApplication::focusWidget(), add->searchField());
        close();
    }
}

// A reader set to end each code with Tab: every code is a unit, and the focus stays in the
// search for the next one.
TEST_F(AddItemsKeys, ATabAfterAScanKeepsTheFocusForTheNextOne) {
    addMenu();
    AddOrderItemsScreen* add = open(QLocale(QStringLiteral("en")));
    // Three codes for two products: Fish soup ends with 2 units, Tea with 1. If a Tab took the
    // focus away, the next code would be typed somewhere else and a count would fall short.
    burst(window.get(), QStringLiteral("4006381333931"), Qt::Key_Tab);
    burst(window.get(), QStringLiteral("5012345678900"), Qt::Key_Tab);
    burst(window.get(), QStringLiteral("4006381333931"), Qt::Key_Tab);
    // While text is left in the search the cards may be narrowed, and unitsOf would give -1 for a
    // product that is not among them.
    ASSERT_TRUE(pumpUntil([&] { return add->searchField()->text().isEmpty(); }));
    EXPECT_EQ(unitsOf(add, QStringLiteral("Fish soup")), 2);
    EXPECT_EQ(unitsOf(add, QStringLiteral("Tea")), 1);
    EXPECT_EQ(QApplication::focusWidget(), add->searchField());
    burst(window.get(), QStringLiteral("5012345678900"), Qt::Key_Tab);
    ASSERT_TRUE(pumpUntil([&] { return unitsOf(add, QStringLiteral("Tea")) == 2; }));
    EXPECT_EQ(QApplication::focusWidget(), add->searchField());
}

// Tab walks to the cards, each stop showing that it has the focus; on the cards the arrows
// move the ringed card as the cards run (mirrored right to left), Enter and + add a unit, -
// and Delete take one off.
TEST_F(AddItemsKeys, TabReachesTheCardsAndTheirKeysStepTheUnits) {
    addMenu();
    for (const char* language : kLanguages) {
        SCOPED_TRACE(language);
        AddOrderItemsScreen* add = open(QLocale(QString::fromLatin1(language)));
        CardGridView* grid = add->productGrid();
        // The limit of 10 ends the loop if Tab never gets to the cards; the assertion after it
        // then fails.
        int stops = 0;
        while (QApplication::focusWidget() != grid && stops < 10) {
            QWidget* stop = QApplication::focusWidget();
            // Each stop is pictured with the focus and again after losing it. Equal pictures mean
            // that it draws no sign of the focus.
            const QImage focused = stop->grab().toImage();
            press(window.get(), Qt::Key_Tab);
            ++stops;
            ASSERT_NE(QApplication::focusWidget(), stop);
            EXPECT_NE(stop->grab().toImage(), focused)
                << "no sign of the focus on " << stop->objectName().toStdString() << " ("
                << stop->metaObject()->className() << ")";
        }
        ASSERT_EQ(QApplication::focusWidget(), grid) << "Tab reaches the cards";
        ASSERT_EQ(grid->currentIndex().row(), 0);
        const QImage ringed = grid->viewport()->grab().toImage();
        grid->clearFocus();
        EXPECT_NE(grid->viewport()->grab().toImage(), ringed) << "the current card is ringed";
        // The focus was dropped only to compare the ring, and the keys below need it back on the
        // grid.
        grid->setFocus(Qt::TabFocusReason);
        const bool rtl = std::string(language) == "ar";
        const QRect first = grid->visualRect(grid->currentIndex());
        // The key that points along the run of cards: Right in English, Left in Arabic. Both go
        // from row 0 to row 1.
        press(window.get(), rtl ? Qt::Key_Left : Qt::Key_Right);
        ASSERT_EQ(grid->currentIndex().row(), 1);
        EXPECT_EQ(grid->visualRect(grid->currentIndex()).center().x() > first.center().x(), !rtl);
        const QString second = add->productModel()->productAt(1).name;
        // Return and + make 2 units, - leaves 1, the first Delete leaves 0, and the second must
        // not go below that.
        press(window.get(), Qt::Key_Return);
        press(window.get(), Qt::Key_Plus);
        EXPECT_EQ(unitsOf(add, second), 2);
        press(window.get(), Qt::Key_Minus);
        EXPECT_EQ(unitsOf(add, second), 1);
        press(window.get(), Qt::Key_Delete);
        press(window.get(), Qt::Key_Delete);
        EXPECT_EQ(unitsOf(add, second), 0);
        press(window.get(), rtl ? Qt::Key_Right : Qt::Key_Left);
        // Qt tells the keypad's Enter from the Return used above, so both are tried.
        press(window.get(), Qt::Key_Enter);
        EXPECT_EQ(unitsOf(add, add->productModel()->productAt(0).name), 1);
        EXPECT_EQ(QApplication::focusWidget(), grid) << "the keys leave the focus on the cards";
        close();
    }
}

// From the cards Tab goes on to "Add 1 item" by the picked dish's steps only: each stop shows
// that it has the focus, and nothing that draws none is a stop.
TEST_F(AddItemsKeys, FromTheCardsTabReachesTheSubmitByVisibleStopsOnly) {
    addMenu();
    AddOrderItemsScreen* add = open(QLocale(QStringLiteral("en")));
    // No ending key is sent here: the code alone has to add the unit.
    burst(window.get(), QStringLiteral("4006381333931"));
    ASSERT_TRUE(pumpUntil([&] { return add->selection().units() == 1; }));
    // Qt passes over disabled and hidden widgets when Tab is pressed, so the walk starts only once
    // the submit and the cards can be reached.
    ASSERT_TRUE(pumpUntil([&] {
        return add->submitButton()->isEnabled() && add->searchField()->text().isEmpty() &&
               add->productGrid()->isVisible();
    }));
    CardGridView* grid = add->productGrid();
    tab_chain::walk(
        window.get(), [&](QWidget* w) { return w == grid; }, 10);
    ASSERT_EQ(QApplication::focusWidget(), grid);
    // The cards, where this walk starts, count as its first stop.
    const std::vector<tab_chain::Stop> stops = tab_chain::walk(
        window.get(), [&](QWidget* w) { return w == add->submitButton(); }, 10);
    for (const tab_chain::Stop& stop : stops)
        EXPECT_TRUE(stop.shown && stop.drawsFocus) << tab_chain::nameOf(stop.widget);
    ASSERT_EQ(QApplication::focusWidget(), add->submitButton());
    EXPECT_EQ(stops.size(), 4u) << "the cards, the dish's - and +, and the submit";
}

// The category chips from the keyboard: Tab reaches them between the search row and the
// cards, each showing its focus, chosen or not; Space or Enter chooses one, which keeps the
// focus.
TEST_F(AddItemsKeys, TabReachesTheCategoryChipsAndSpaceOrEnterChoosesOne) {
    addMenu();
    AddOrderItemsScreen* add = open(QLocale(QStringLiteral("en")));
    CardGridView* grid = add->productGrid();
    const std::vector<tab_chain::Stop> stops = tab_chain::walk(
        window.get(), [&](QWidget* w) { return w == grid; }, 10);
    QStringList chips;
    for (const tab_chain::Stop& stop : stops) {
        EXPECT_TRUE(stop.shown && stop.drawsFocus) << tab_chain::nameOf(stop.widget);
        // The object name sets the chips apart from the other stops, and the cast relies on
        // widgets of that name being buttons.
        if (stop.widget->objectName() == QStringLiteral("addItemsChip"))
            chips << static_cast<QAbstractButton*>(stop.widget)->text();
    }
    ASSERT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(chips, (QStringList{"All", "Soups"}));
    // The chips come as All, Soups and then the cards, so one step back lands on Soups and a
    // second one on All.
    press(window.get(), Qt::Key_Backtab);
    auto* soups = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    ASSERT_NE(soups, nullptr);
    ASSERT_EQ(soups->text(), "Soups");
    press(window.get(), Qt::Key_Space);
    EXPECT_EQ(add->shownNames(), QList<QString>{"Fish soup"});
    EXPECT_EQ(QApplication::focusWidget(), soups);
    EXPECT_TRUE(tab_chain::drawsFocus(soups)) << "chosen, it still shows its focus";
    press(window.get(), Qt::Key_Backtab);
    press(window.get(), Qt::Key_Return);
    EXPECT_EQ(add->shownNames().size(), 3);
    EXPECT_EQ(qobject_cast<QAbstractButton*>(QApplication::focusWidget())->text(), "All");
    EXPECT_EQ(add->selection().units(), 0) << "choosing a chip adds nothing";
}
