/*
 * Drives the register screen with mouse clicks, keys and text sent straight to its widgets, then
 * checks the product grid, category chips, cart lines, notices and painted colours. The tests that
 * need data put the business, categories and products in first and build the screen after them, so
 * the screen reads them as it opens. What the screen does within the same call is checked at once;
 * what arrives through the event loop is awaited with pumpUntil. That difference is part of what
 * is tested, so a wait must not be added or dropped lightly. Chips, labels and buttons are found
 * by object name, cart lines by product name.
 */
#include <QPushButton>

#include "features/products/domain/repositories/product_repository.h"
#include "features/products/providers/product_repository_provider.h"
#include "features/sales/presentation/register/barcode_scan_screen.h"
#include "features/sales/presentation/register/cart_panel.h"
#include "features/sales/presentation/register/cart_sheet.h"
#include "register_fixture.h"
#include "shared/circular_progress_indicator.h"
#include "shared/on_screen_keyboard.h"
#include "support/ui/widget_pixels.h"
#include "ui/theme/app_theme_provider.h"
#include "ui/theme/apply_app_theme.h"

namespace {

// The helpers look things up by shown text, and the first match wins, so chip labels and product
// names should be distinct within a test.
class RegisterScreenTest : public RegisterFixture {
protected:
    // Waits for the label first, since the chips can come after the screen. A chip that cannot be
    // found is recorded as a failure but does not stop the test, so later checks may fail as a
    // result.
    void chooseChip(const QString& label) {
        EXPECT_TRUE(pumpUntil([&] { return chipLabels().contains(label); }));
        for (QAbstractButton* chip :
             screen->chipRow()->findChildren<QAbstractButton*>(QStringLiteral("posChip"))) {
            // isVisible() also asks the parents, while chipLabels() asks only for the chip's own
            // hidden flag. A chip in a row that is not on screen is therefore listed but never
            // clicked, and ends in the failure below.
            if (chip->text() == label && chip->isVisible()) {
                QTest::mouseClick(chip, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no chip " << label.toStdString();
    }
    QStringList chipLabels() const {
        QStringList labels;
        for (QAbstractButton* chip :
             screen->chipRow()->findChildren<QAbstractButton*>(QStringLiteral("posChip"))) {
            // Hidden chips are still children of the row, so they have to be left out here.
            if (!chip->isHidden()) labels << chip->text();
        }
        return labels;
    }
    // Gives 0 for a product with no line, so one call checks both "not added" and "added this many
    // times".
    int lineQuantity(const QString& name) {
        // The named copy lives as long as the loop, so lines reached by reference through it stay
        // valid.
        const CartState state = cart();
        for (const CartLine& line : state.lines()) {
            if (line.name == name) return int(line.quantity);
        }
        return 0;
    }
};

}  // namespace

TEST_F(RegisterScreenTest, SearchMatchesNameSkuBarcodeAndDescriptionWithinTheChosenCategory) {
    addBusiness();
    const QString drinks = addCategory(QStringLiteral("Drinks"));
    // No product is put in this category, so it must not get a chip.
    addCategory(QStringLiteral("Unused"));
    addProduct({.name = "Cola", .barcode = "4001", .sku = "DR-1", .categoryId = drinks});
    addProduct({.name = "Crisps", .description = "salted potato"});
    addProduct({.name = "Hidden", .isAvailable = false});
    mount();
    ASSERT_TRUE(pumpUntil([&] { return !chipLabels().isEmpty(); }));
    EXPECT_EQ(gridNames(), QStringList({"Cola", "Crisps"})) << "unavailable products never show";
    EXPECT_EQ(chipLabels(), QStringList({"All", "Drinks"})) << "only categories in use";
    // One query for each rule: outer spaces and case are ignored, "dr-" finds the SKU DR-1, "400"
    // finds part of the barcode 4001, "POTATO" finds a description, "c" finds both names and "zzz"
    // finds nothing.
    const std::pair<const char*, QStringList> cases[] = {
        {"  COLA ", {"Cola"}},  {"dr-", {"Cola"}},         {"400", {"Cola"}},
        {"POTATO", {"Crisps"}}, {"c", {"Cola", "Crisps"}}, {"zzz", {}},
    };
    for (const auto& [query, names] : cases) {
        screen->searchField()->setText(QString::fromLatin1(query));
        EXPECT_EQ(gridNames(), names) << query;
    }
    screen->searchField()->clear();
    chooseChip(QStringLiteral("Drinks"));
    EXPECT_EQ(gridNames(), QStringList({"Cola"}));
    // "potato" alone finds Crisps, but Crisps has no category, so with Drinks chosen the two
    // filters together leave nothing and the empty text shows.
    screen->searchField()->setText(QStringLiteral("potato"));
    EXPECT_EQ(gridNames(), QStringList());
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("posGridEmptyText"))->text(),
              "No products match your search.");
}

// A full barcode is taken from the text alone, without Enter, unless it begins a longer one or
// belongs to several products. The tests below go through each of these cases in turn.
TEST_F(RegisterScreenTest, ABarcodeReaderAddsTheOneExactMatchAndTheFieldClearsAfterTheTurn) {
    addBusiness();
    const QString snacks = addCategory(QStringLiteral("Snacks"));
    addCategory(QStringLiteral("Drinks"));
    // 123 begins 12345, which is what makes this code ambiguous until something ends it.
    addProduct({.name = "Short", .barcode = "123", .categoryId = snacks});
    addProduct({.name = "Long", .barcode = "12345"});
    addProduct({.name = "Twin A", .barcode = "777"});
    addProduct({.name = "Twin B", .barcode = "777"});
    addProduct({.name = "Upper", .barcode = "ABC9"});
    mount();
    // Long has no category, so choosing Snacks hides it from the grid; the scan must find it all
    // the same.
    chooseChip(QStringLiteral("Snacks"));

    // The keys come one at a time, so the field holds 123 after the third. That is Short's whole
    // code, yet it must not be taken; the fifth key completes Long's.
    QTest::keyClicks(screen->searchField(), QStringLiteral("12345"));
    EXPECT_EQ(lineQuantity("Long"), 1)
        << "added in the change that completes the barcode, outside the chosen category too";
    EXPECT_EQ(lineQuantity("Short"), 0) << "a barcode the longer one passes through takes nothing";
    EXPECT_EQ(screen->searchField()->text(), "12345") << "cleared only after the event loop turns";
    ASSERT_TRUE(pumpUntil([&] { return screen->searchField()->text().isEmpty(); }));

    typeLikeReader(QStringLiteral("123"));
    EXPECT_EQ(lineQuantity("Short"), 0) << "the beginning of another barcode waits for its end";
    QTest::keyClick(screen->searchField(), Qt::Key_Return);
    EXPECT_EQ(lineQuantity("Short"), 1) << "taken by the Enter that ends it";
    ASSERT_TRUE(pumpUntil([&] { return screen->searchField()->text().isEmpty(); }));

    screen->searchField()->clear();
    chooseChip(QStringLiteral("All"));
    // Two products share 777, so neither can be picked for the cashier. The text stays as an
    // ordinary search and the grid lists both.
    typeLikeReader(QStringLiteral("777"));
    EXPECT_EQ(lineQuantity("Twin A") + lineQuantity("Twin B"), 0);
    EXPECT_EQ(gridNames(), QStringList({"Twin A", "Twin B"}));

    // Nothing was taken, so the field still holds 777; without this the next code would be typed
    // after it.
    screen->searchField()->clear();
    typeLikeReader(QStringLiteral("abc9"));
    EXPECT_EQ(lineQuantity("Upper"), 0) << "barcodes match case-sensitively";
    EXPECT_EQ(gridNames(), QStringList({"Upper"})) << "the search still finds it";
}

// Enter on a plain search adds a product only when exactly one is left in the grid. No product
// here has a barcode, so the search alone decides.
TEST_F(RegisterScreenTest, EnterAddsTheOnlyVisibleMatchAndKeepsTheFocus) {
    addBusiness();
    addProduct({.name = "Green tea"});
    addProduct({.name = "Black tea"});
    mount();
    screen->searchField()->setFocus();
    QTest::keyClicks(screen->searchField(), QStringLiteral("tea"));
    QTest::keyClick(screen->searchField(), Qt::Key_Return);
    EXPECT_TRUE(cart().isEmpty()) << "two matches: nothing added";
    EXPECT_EQ(screen->searchField()->text(), "tea");
    screen->searchField()->setText(QStringLiteral("green"));
    QTest::keyClick(screen->searchField(), Qt::Key_Return);
    EXPECT_EQ(lineQuantity("Green tea"), 1);
    // Read without a wait: the field is already empty when the Enter has been handled, unlike
    // after a barcode that completes itself.
    EXPECT_TRUE(screen->searchField()->text().isEmpty());
    EXPECT_TRUE(screen->searchField()->hasFocus());
}

// With the block on, a product without stock cannot be added at all, and one with stock can be
// added only up to that stock.
TEST_F(RegisterScreenTest, StockRulesDisableCardsAndWarnWhenTheCartHoldsTheWholeStock) {
    addBusiness({.blockOutOfStock = true});
    addProduct({.name = "Empty", .stock = 0});
    addProduct({.name = "Pair", .stock = 2, .barcode = "22"});
    mount();
    // Row 0 is Empty, the first product added.
    const QModelIndex empty = screen->productModel()->index(0);
    EXPECT_FALSE(screen->productModel()->flags(empty) & Qt::ItemIsEnabled);
    tapCard(QStringLiteral("Empty"));
    EXPECT_TRUE(cart().isEmpty());
    // Stock is 2: the first two scans bring the line to 1 and 2, the third leaves it at 2 and
    // raises the notice.
    for (int i = 0; i < 3; ++i) {
        typeLikeReader(QStringLiteral("22"));
        // The field must be empty before the next scan, or the codes would run together as 2222.
        // It clears after the refused scan as well.
        EXPECT_TRUE(pumpUntil([&] { return screen->searchField()->text().isEmpty(); }));
    }
    EXPECT_EQ(lineQuantity("Pair"), 2);
    EXPECT_EQ(noticeIn(screen.get()), "Maximum in cart is available stock (2).");
}

TEST_F(RegisterScreenTest, AStaleCategoryFallsBackToAll) {
    addBusiness();
    const QString drinks = addCategory(QStringLiteral("Drinks"));
    const QString cola = addProduct({.name = "Cola", .categoryId = drinks});
    addProduct({.name = "Bread"});
    mount();
    chooseChip(QStringLiteral("Drinks"));
    EXPECT_EQ(gridNames(), QStringList({"Cola"}));
    auto products = container->read(productRepositoryProvider);
    auto found = products->getById(cola);
    found.waitForFinished();
    // The whole entity is read, changed and written back, so its other fields keep their values.
    ProductEntity unavailable = *found.result();
    // Cola is the only product in Drinks. Once it is unavailable the chosen category is no longer
    // in use, and a filter left on it would show an empty grid.
    unavailable.isAvailable = false;
    products->update(unavailable).waitForFinished();
    ASSERT_TRUE(pumpUntil([&] { return gridNames() == QStringList({"Bread"}); }));
    EXPECT_EQ(gridNames(), QStringList({"Bread"}));
    EXPECT_TRUE(chipLabels().isEmpty()) << "no category in use: no chips";
}

// The product list belongs to the container, not to the screen: it outlives the register, follows
// changes meanwhile and is there at once when the register is built again.
TEST_F(RegisterScreenTest, GoingBackToTheRegisterFindsTheProductsLoadedAndFollowingChanges) {
    addBusiness();
    addProduct({.name = "Cola"});
    const QString bread = addProduct({.name = "Bread"});
    mount();
    ASSERT_EQ(gridNames(), QStringList({"Cola", "Bread"}));
    screen.reset();
    QCoreApplication::processEvents();
    // Read while nothing shows it, the list is there, not loading again.
    EXPECT_FALSE(container->read(productsForBusinessProvider(business)).isLoading());

    // A change while the register is closed: the kept list reads its tables again.
    auto products = container->read(productRepositoryProvider);
    auto found = products->getById(bread);
    found.waitForFinished();
    ProductEntity renamed = *found.result();
    renamed.name = QStringLiteral("Rye bread");
    products->update(renamed).waitForFinished();
    ASSERT_TRUE(pumpUntil([&] {
        const auto list = container->read(productsForBusinessProvider(business));
        // The order of these conditions matters: the value is read only once there is one, and the
        // second entry only once the size is known to be 2.
        return list.hasValue() && !list.isLoading() && list.value().size() == 2 &&
               list.value()[1].name == QStringLiteral("Rye bread");
    }));

    // Built again, the register finds the list as it was kept.
    mount();
    EXPECT_EQ(gridNames(), QStringList({"Cola", "Rye bread"}));
}

// At 800 pixels and wider the cart is a panel at the side; below that a floating button stands in
// for it.
TEST_F(RegisterScreenTest, LayoutFollowsTheWindowWidth) {
    addBusiness();
    addProduct({.name = "Tea", .priceMinor = 300});
    addProduct({.name = "Cake", .priceMinor = 450});
    mount(799, 700);
    // 799 and 800 stand on either side of the switch. 600 comes last, after the widest, so the
    // side panel must also go away again and the floating button come back.
    const struct {
        int width;
        bool side;
        int columns;
    } cases[] = {
        {799, false, 2}, {800, true, 3}, {1100, true, 4}, {1400, true, 5}, {600, false, 2}};
    for (const auto& c : cases) {
        screen->resize(c.width, 700);
        QCoreApplication::processEvents();
        EXPECT_EQ(screen->sideCartPanel() != nullptr, c.side) << c.width;
        EXPECT_EQ(screen->floatingCartButton()->isVisible(), !c.side) << c.width;
        EXPECT_EQ(screen->productGrid()->columnCount(), c.columns) << c.width;
        // Laid out that way too: the second card sits beside the first, not below it.
        ProductGridView* grid = screen->productGrid();
        // Lays the cards out now instead of when the view next gets to it, so the rectangles below
        // belong to this width.
        grid->doItemsLayout();
        EXPECT_EQ(grid->visualRect(grid->model()->index(1, 0)).top(),
                  grid->visualRect(grid->model()->index(0, 0)).top())
            << c.width;
    }
    // The width is still 600 from the last case, so the floating button is the one in use.
    EXPECT_EQ(screen->floatingCartButton()->text(), "Cart");
    tapCard(QStringLiteral("Tea"));
    tapCard(QStringLiteral("Cake"));
    // 300 + 450 = 750 minor units. The second Cake below makes it 1200, while the count stays at 2
    // lines.
    EXPECT_EQ(screen->floatingCartButton()->text(), QStringLiteral("Cart (2)  ·  $7.50"));
    tapCard(QStringLiteral("Cake"));
    EXPECT_EQ(screen->floatingCartButton()->text(), QStringLiteral("Cart (2)  ·  $12.00"))
        << "lines, not units, and the subtotal";
    EXPECT_EQ(
        screen->floatingCartButton()->findChild<QLabel*>(QStringLiteral("countBadge"))->text(),
        "2");
}

TEST_F(RegisterScreenTest, TheCartSheetHoldsThePanelAndChecksOutOnlyAfterClosing) {
    addBusiness();
    addProduct({.name = "Tea", .priceMinor = 300});
    // 700 is under the 800 limit, so the cart opens from the floating button as a sheet.
    mount(700, 900);
    tapCard(QStringLiteral("Tea"));
    QTest::mouseClick(screen->floatingCartButton(), Qt::LeftButton);
    CartSheet* sheet = screen->findChild<CartSheet*>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->sheet()->height(), 657) << "73 % of 900";
    QTest::mouseClick(sheet->panel()->checkoutButton(), Qt::LeftButton);
    // Read straight after the click: the checkout starts only through the event loop, and by then
    // the sheet must be gone.
    EXPECT_FALSE(screen->isCheckoutRunning()) << "not while the sheet is up";
    ASSERT_TRUE(pumpUntil([&] { return screen->isCheckoutRunning(); }));
    EXPECT_FALSE(screen->findChild<CartSheet*>());
}

TEST_F(RegisterScreenTest, TheScanPageAndTheKeyboardLeaveTheRegisterAsItWas) {
    addBusiness();
    const QString drinks = addCategory(QStringLiteral("Drinks"));
    addProduct({.name = "Cola", .barcode = "AB-1", .categoryId = drinks});
    addProduct({.name = "Bread"});
    mount();
    tapCard(QStringLiteral("Bread"));
    chooseChip(QStringLiteral("Drinks"));
    // The cart line, the chosen chip and this text are the state that has to survive the scan
    // page.
    screen->searchField()->setText(QStringLiteral("co"));
    QTest::mouseClick(screen->scanButton(), Qt::LeftButton);
    BarcodeScanScreen* scan = screen->findChild<BarcodeScanScreen*>();
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan->findChild<QLabel*>(QStringLiteral("scanMessage"))->text(),
              "Barcode scanning needs a phone or tablet with a camera.");
    QTest::mouseClick(scan->backButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !screen->findChild<BarcodeScanScreen*>(); }));
    EXPECT_EQ(screen->searchField()->text(), "co");
    EXPECT_EQ(gridNames(), QStringList({"Cola"}));
    EXPECT_EQ(cart().lines().size(), 1u);

    // The on-screen keyboard types at the caret and runs the barcode handling.
    screen->searchField()->clear();
    QTest::mouseClick(screen->keyboardToggle(), Qt::LeftButton);
    ASSERT_TRUE(screen->onScreenKeyboard()->isVisible());
    EXPECT_FALSE(screen->searchField()->hasFocus());
    // Keys are found by their text or, failing that, by their accessible name, which covers keys
    // without a matching caption.
    auto press = [&](const QString& label) {
        for (QAbstractButton* key : screen->onScreenKeyboard()->findChildren<QAbstractButton*>()) {
            if (key->text() == label || key->accessibleName() == label) {
                QTest::mouseClick(key, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no key " << label.toStdString();
    };
    press(QStringLiteral("A"));
    press(QStringLiteral("B"));
    press(QStringLiteral("-"));
    press(QStringLiteral("1"));
    // The fourth key completes AB-1, so the product is added without an Enter, just as with typed
    // keys.
    EXPECT_EQ(lineQuantity("Cola"), 1);
    ASSERT_TRUE(pumpUntil([&] { return screen->searchField()->text().isEmpty(); }));
    press(QStringLiteral("Done"));
    EXPECT_FALSE(screen->onScreenKeyboard()->isVisible());
    ASSERT_TRUE(pumpUntil([&] { return screen->searchField()->hasFocus(); }));
}

// No business is added, so the screen is built here directly and has only its notice to show.
TEST_F(RegisterScreenTest, NoBusinessShowsOnlyTheNotice) {
    screen = std::make_unique<PosScreen>(*container, nullptr,
                                         std::make_unique<BarcodeFeedbackSounds>(nullptr));
    screen->show();
    QCoreApplication::processEvents();
    QWidget* notice = screen->findChild<QWidget*>(QStringLiteral("posNoBusiness"));
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_FALSE(screen->floatingCartButton()->isVisible());
}

// A barcode reader types into whatever has the focus: a tap on a card or a chip leaves it in
// the search field.
TEST_F(RegisterScreenTest, TapsOnCardsAndChipsLeaveTheFocusInTheSearchField) {
    addBusiness();
    const QString drinks = addCategory(QStringLiteral("Drinks"));
    addProduct({.name = "Cola", .categoryId = drinks});
    mount();
    // The focus is moved away first, here and before the chip; otherwise it could have been in the
    // field all along and the check would prove nothing.
    screen->sideCartPanel()->checkoutButton()->setFocus();
    tapCard(QStringLiteral("Cola"));
    EXPECT_TRUE(screen->searchField()->hasFocus()) << "after a card";
    screen->keyboardToggle()->setFocus();
    chooseChip(QStringLiteral("Drinks"));
    EXPECT_TRUE(screen->searchField()->hasFocus()) << "after a chip";
    // The chosen chip is filled in the primary colour, the others are not.
    const QColor primary = container->read(appThemeProvider).colorScheme.primary;
    for (QAbstractButton* chip :
         screen->chipRow()->findChildren<QAbstractButton*>(QStringLiteral("posChip"))) {
        // The point lies 6 pixels inside the right edge at half height and has to hit the chip's
        // plain fill, so a change to its padding or corners may call for another point.
        const QColor inside = pixelAt(chip, QPoint(chip->width() - 6, chip->height() / 2));
        EXPECT_EQ(inside == primary, chip->text() == "Drinks")
            << chip->text().toStdString() << " " << hex(inside).toStdString();
    }
}

namespace {
// Counts the Show events of one widget.
class ShowCounter : public QObject {
public:
    using QObject::QObject;
    int shown = 0;

protected:
    // Returning false passes each event on, so the watched widget behaves as if nobody were
    // counting.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) ++shown;
        return false;
    }
};
}  // namespace

// The register paints in the theme its container holds, not in the one the application last
// applied: a product card, the chosen chip and a cart line's + button.
TEST_F(RegisterScreenTest, PaintsInTheThemeItsContainerHolds) {
    addBusiness();
    const QString drinks = addCategory(QStringLiteral("Drinks"));
    addProduct({.name = "Cola", .categoryId = drinks});
    // The application gets light and the container dark, so a piece that takes its colour from the
    // wrong place shows a light colour and fails.
    applyAppTheme(AppTheme::light());
    const AppTheme dark = AppTheme::dark();
    notifierOf(*container, appThemeProvider).set(dark);
    mount();
    tapCard(QStringLiteral("Cola"));
    ASSERT_TRUE(pumpUntil([&] { return chipLabels().contains(QStringLiteral("All")); }));
    QAbstractButton* all = nullptr;
    for (QAbstractButton* chip :
         screen->chipRow()->findChildren<QAbstractButton*>(QStringLiteral("posChip"))) {
        if (chip->text() == QStringLiteral("All") && !chip->isHidden()) all = chip;
    }
    // This button exists only because the tap above put a line in the cart.
    auto* plus = screen->findChild<QToolButton*>(QStringLiteral("cartLinePlus"));
    ASSERT_TRUE(all && plus);
    ProductGridView* grid = screen->productGrid();
    // Between the card's edge and its image: the card's own fill.
    const QRect card = grid->visualRect(screen->productModel()->index(0));
    const struct {
        const char* piece;
        QColor shown;
        QColor expected;
    } cases[] = {
        {"card", pixelAt(grid->viewport(), QPoint(card.left() + 10, card.center().y())),
         dark.cardColor},
        {"chosen chip", pixelAt(all, QPoint(all->width() - 6, all->height() / 2)),
         dark.colorScheme.primary},
        {"plus", pixelAt(plus, QPoint(4, plus->height() / 2)), dark.colorScheme.primary},
    };
    // Compared as text, so a failure prints both colours in readable form.
    for (const auto& c : cases) EXPECT_EQ(hex(c.shown), hex(c.expected)) << c.piece;
}

// The spinner may come and go between two polls, so its Show events are counted rather than its
// visibility being sampled.
TEST_F(RegisterScreenTest, ASpinnerShowsWhileTheProductsLoad) {
    addBusiness();
    addProduct({.name = "Tea"});
    screen = std::make_unique<PosScreen>(*container, nullptr,
                                         std::make_unique<BarcodeFeedbackSounds>(nullptr));
    auto* spinner = screen->findChild<CircularProgressIndicator*>(QStringLiteral("posLoading"));
    ASSERT_TRUE(spinner);
    ShowCounter counter;
    // Installed before show(), which is why the screen is built by hand here: a filter added later
    // could miss the only Show event.
    spinner->installEventFilter(&counter);
    screen->resize(1280, 720);
    screen->show();
    ASSERT_TRUE(pumpUntil([&] { return gridNames() == QStringList({"Tea"}); }));
    EXPECT_GE(counter.shown, 1) << "shown between the business and its products";
    EXPECT_FALSE(spinner->isVisible());
    // The counter is a local and goes before the screen does, so it is taken off while both still
    // exist.
    spinner->removeEventFilter(&counter);
}
