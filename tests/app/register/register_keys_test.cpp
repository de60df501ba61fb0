#include <QScrollBar>
#include <QSemaphore>
#include <optional>

#include "features/products/domain/barcode_entry.h"
#include "features/products/domain/catalogue_model.h"
#include "register_fixture.h"
#include "support/held_index_pool.h"
#include "support/ui/key_bursts.h"
#include "support/ui/tab_chain.h"

// The register from the keyboard: keys go through the window to whatever has the focus, as a
// reader or a person sends them.
namespace {

using key_bursts::burst;
using key_bursts::press;

class RegisterKeys : public RegisterFixture {
protected:
    PosScreen* open(const QLocale& language = QLocale(QStringLiteral("en")), int width = 1280,
                    int height = 720) {
        mountInWindow(language, width, height);
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        EXPECT_TRUE(key_bursts::focusedByItself(screen->searchField(), [this] {
            return screen->catalogue()->isComplete();
        })) << "the search field has the focus once the register shows";
        return screen.get();
    }
    int quantityOf(const QString& name) {
        for (const CartLine& line : cart().lines()) {
            if (line.name == name) return int(line.quantity);
        }
        return 0;
    }
    // Past the pause after which a waiting code is taken, so a code taken late would be in.
    static void waitOutTheRest() { QTest::qWait(BarcodeEntry::kRestMilliseconds * 2); }
};

}  // namespace

// A reader set to end each code with Tab: three codes in one burst are three units, and the
// focus stays in the field for the next scan. A person's Tab after a word moves on.
TEST_F(RegisterKeys, ATabAfterAScanKeepsTheFocusForTheNextOne) {
    addBusiness();
    addProduct({.name = "Tea", .barcode = QStringLiteral("4006381333931")});
    addProduct({.name = "Milk", .barcode = QStringLiteral("5012345678900")});
    open();
    for (const int tab : {int(Qt::Key_Tab), int(Qt::Key_Backtab)}) {
        SCOPED_TRACE(tab == Qt::Key_Tab ? "Tab" : "Shift+Tab");
        notifierOf(*container, posCartProvider).clear();
        burst(window.get(), QStringLiteral("4006381333931"), tab);
        burst(window.get(), QStringLiteral("5012345678900"), tab);
        burst(window.get(), QStringLiteral("4006381333931"), tab);
        ASSERT_TRUE(pumpUntil(
            [&] { return cart().lines().size() == 2 && screen->searchField()->text().isEmpty(); }));
        EXPECT_EQ(quantityOf(QStringLiteral("Tea")), 2);
        EXPECT_EQ(quantityOf(QStringLiteral("Milk")), 1);
        EXPECT_EQ(QApplication::focusWidget(), screen->searchField());
        // The next scan, a moment later, lands too.
        burst(window.get(), QStringLiteral("5012345678900"), tab);
        ASSERT_TRUE(pumpUntil([&] {
            return quantityOf(QStringLiteral("Milk")) == 2 &&
                   screen->searchField()->text().isEmpty();
        }));
        EXPECT_EQ(QApplication::focusWidget(), screen->searchField());
    }
    burst(window.get(), QStringLiteral("tea"));
    press(window.get(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), screen->searchField());
    EXPECT_EQ(screen->searchField()->text(), "tea");
}

// "12" begins "1234567890128": the long code's burst passes through "12" and takes only the
// long one; "12" on its own is taken by its Enter, or by a pause after it.
TEST_F(RegisterKeys, ACodeThatBeginsAnotherWaitsForTheEndOfItsBurst) {
    addBusiness();
    addProduct({.name = "Short", .barcode = QStringLiteral("12")});
    addProduct({.name = "Long", .barcode = QStringLiteral("1234567890128")});
    open();
    const std::pair<const char*, std::optional<int>> endings[] = {
        {"Enter", Qt::Key_Return}, {"Tab", Qt::Key_Tab}, {"nothing", std::nullopt}};
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        notifierOf(*container, posCartProvider).clear();
        burst(window.get(), QStringLiteral("1234567890128"), end);
        ASSERT_TRUE(pumpUntil([&] { return screen->searchField()->text().isEmpty(); }));
        waitOutTheRest();
        EXPECT_EQ(quantityOf(QStringLiteral("Long")), 1);
        EXPECT_EQ(quantityOf(QStringLiteral("Short")), 0);
        EXPECT_EQ(QApplication::focusWidget(), screen->searchField());
    }
    notifierOf(*container, posCartProvider).clear();
    burst(window.get(), QStringLiteral("12"), Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return screen->searchField()->text().isEmpty(); }));
    EXPECT_EQ(quantityOf(QStringLiteral("Short")), 1);
    EXPECT_EQ(quantityOf(QStringLiteral("Long")), 0);
    // Typed by a person who stops there.
    burst(window.get(), QStringLiteral("12"));
    ASSERT_TRUE(pumpUntil([&] { return quantityOf(QStringLiteral("Short")) == 2; }));
    EXPECT_EQ(quantityOf(QStringLiteral("Long")), 0);
}

// A large shop's codes that begin others are sorted apart once the register has its index;
// codes typed right after the open, before that, are judged the same: the long code's burst
// takes only the long one, a short code on its own is taken by its Enter.
TEST_F(RegisterKeys, ACodeThatBeginsAnotherRightAfterTheOpenOfALargeShop) {
    addBusiness();
    addProduct({.name = "Short", .barcode = QStringLiteral("12")});
    addProduct({.name = "Long", .barcode = QStringLiteral("1234567890128")});
    exec(QStringLiteral(
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
             "INSERT INTO products (id, business_id, name, price, stock_qty, barcode, created_at, "
             "updated_at) SELECT lower(hex(randomblob(16))), ?, 'Filler ' || i, 100, 10, "
             "'9' || (100000 + i), 1700000000, 1700000000 FROM n"),
         {business});
    std::optional<HeldIndexPool> held(std::in_place);
    mountInWindow(QLocale(QStringLiteral("en")));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(pumpUntil([] { return QApplication::focusWidget() != nullptr; }));
    ASSERT_FALSE(screen->catalogue()->isComplete()) << "the index waits for the held pool";
    burst(window.get(), QStringLiteral("1234567890128"), Qt::Key_Return);
    burst(window.get(), QStringLiteral("12"), Qt::Key_Return);
    held.reset();
    ASSERT_TRUE(pumpUntil([&] {
        return quantityOf(QStringLiteral("Long")) == 1 && quantityOf(QStringLiteral("Short")) == 1;
    }));
    ASSERT_TRUE(pumpUntil([&] { return screen->searchField()->text().isEmpty(); }));
    waitOutTheRest();
    EXPECT_EQ(quantityOf(QStringLiteral("Long")), 1);
    EXPECT_EQ(quantityOf(QStringLiteral("Short")), 1);
    EXPECT_EQ(cart().lines().size(), 2u);
    // And once the codes are sorted, the same.
    burst(window.get(), QStringLiteral("1234567890128"));
    ASSERT_TRUE(pumpUntil([&] { return quantityOf(QStringLiteral("Long")) == 2; }));
    waitOutTheRest();
    EXPECT_EQ(quantityOf(QStringLiteral("Short")), 1);
}

// What is typed while the products are still being read waits for the search field.
TEST_F(RegisterKeys, AScanWhileTheProductsLoadIsTakenOnceTheyAreIn) {
    addBusiness();
    addProduct({.name = "Tea", .barcode = QStringLiteral("4006381333931")});
    // The business is known, as after sign-in; the database's one worker then waits, and the
    // product reads behind it.
    ProviderSubscription business = container->listen(
        effectiveBusinessProvider,
        [](const std::optional<BusinessEntity>*, const std::optional<BusinessEntity>&) {});
    ASSERT_TRUE(pumpUntil([&] { return container->read(effectiveBusinessProvider).has_value(); }));
    QSemaphore held;
    auto blocked = db->run([&held](DbSession&) { held.acquire(); });
    window = std::make_unique<QWidget>();
    scope = new AppLocalizationsScope({QLocale(QStringLiteral("en"))}, window.get());
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    screen = std::make_unique<PosScreen>(*container, window.get(),
                                         std::make_unique<BarcodeFeedbackSounds>(nullptr));
    layout->addWidget(screen.get());
    window->resize(1280, 720);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(pumpUntil([this] { return QApplication::focusWidget() != nullptr; }));
    EXPECT_FALSE(screen->searchField()->isVisible());
    burst(window.get(), QStringLiteral("4006381333931"), Qt::Key_Return);
    held.release();
    ASSERT_TRUE(finishes(blocked));
    ASSERT_TRUE(pumpUntil([this] { return quantityOf(QStringLiteral("Tea")) == 1; }));
    EXPECT_TRUE(pumpUntil([this] { return screen->searchField()->text().isEmpty(); }));
    EXPECT_EQ(QApplication::focusWidget(), screen->searchField());
    EXPECT_EQ(quantityOf(QStringLiteral("Tea")), 1);
}

// The business is read after the register shows, and the window is activated while the
// products are still read: the search field takes the focus, not the first button of the bar.
TEST_F(RegisterKeys, TheSearchTakesTheFocusWhenTheBusinessIsReadAfterTheRegisterShows) {
    addBusiness();
    addProduct({.name = "Tea", .barcode = QStringLiteral("4006381333931")});
    // The database's one worker waits, so the business is not known when the register shows.
    QSemaphore businessHeld;
    auto first = db->run([&businessHeld](DbSession&) { businessHeld.acquire(); });
    // Once the business is known, the worker waits again, ahead of the register's product
    // reads, which are asked for as the business comes.
    QSemaphore productsHeld;
    std::optional<QFuture<void>> second;
    ProviderSubscription known = container->listen(
        effectiveBusinessProvider,
        [&](const std::optional<BusinessEntity>*, const std::optional<BusinessEntity>& next) {
            if (next && !second)
                second = db->run([&productsHeld](DbSession&) { productsHeld.acquire(); });
        });
    // Another window is the active one meanwhile, as the sign-in's or another program's.
    QWidget elsewhere;
    elsewhere.resize(200, 100);
    mountInWindow(QLocale(QStringLiteral("en")), 1280, 720, true, /*waitForProducts=*/false);
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    businessHeld.release();
    ASSERT_TRUE(finishes(first));
    ASSERT_TRUE(pumpUntil([&] { return second.has_value(); }));
    ASSERT_TRUE(pumpUntil([&] {
        return screen->findChild<QWidget*>(QStringLiteral("posScanButton"))->isVisible();
    }));
    ASSERT_FALSE(screen->searchField()->isVisible()) << "the products are still being read";
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    productsHeld.release();
    ASSERT_TRUE(finishes(*second));
    ASSERT_TRUE(pumpUntil([&] { return screen->searchField()->isVisible(); }));
    EXPECT_TRUE(pumpUntil([&] { return QApplication::focusWidget() == screen->searchField(); }))
        << "focus on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : std::string("nothing"));
    burst(window.get(), QStringLiteral("4006381333931"), Qt::Key_Return);
    EXPECT_TRUE(pumpUntil([this] { return quantityOf(QStringLiteral("Tea")) == 1; }));
}

// Tab reaches the cards; the arrows move the ringed card as the cards run (mirrored right to
// left), Enter and + add it, - and Delete take a unit off.
TEST_F(RegisterKeys, TheCardsTakeTheKeyboardInEitherDirection) {
    addBusiness();
    addProduct({.name = "Tea"});
    addProduct({.name = "Milk"});
    addProduct({.name = "Bread"});
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        PosScreen* pos = open(QLocale(QString::fromLatin1(language)));
        notifierOf(*container, posCartProvider).clear();
        ProductGridView* grid = pos->productGrid();
        for (int i = 0; i < 8 && QApplication::focusWidget() != grid; ++i) {
            QWidget* stop = QApplication::focusWidget();
            const QImage focused = stop->grab().toImage();
            press(window.get(), Qt::Key_Tab);
            EXPECT_NE(stop->grab().toImage(), focused)
                << "no sign of the focus on " << stop->objectName().toStdString();
        }
        ASSERT_EQ(QApplication::focusWidget(), grid) << "Tab reaches the cards";
        ASSERT_EQ(grid->currentIndex().row(), 0);
        const QImage ringed = grid->viewport()->grab().toImage();
        const bool rtl = std::string(language) == "ar";
        const QRect first = grid->visualRect(grid->currentIndex());
        // The key toward the next card: right in English, left in Arabic.
        press(window.get(), rtl ? Qt::Key_Left : Qt::Key_Right);
        ASSERT_EQ(grid->currentIndex().row(), 1);
        const QRect second = grid->visualRect(grid->currentIndex());
        EXPECT_EQ(second.center().x() > first.center().x(), !rtl);
        EXPECT_NE(grid->viewport()->grab().toImage(), ringed) << "the ring moves with the card";
        press(window.get(), Qt::Key_Return);
        press(window.get(), Qt::Key_Plus);
        EXPECT_EQ(quantityOf(gridNames()[1]), 2);
        press(window.get(), Qt::Key_Minus);
        EXPECT_EQ(quantityOf(gridNames()[1]), 1);
        press(window.get(), rtl ? Qt::Key_Right : Qt::Key_Left);
        press(window.get(), Qt::Key_Enter);
        EXPECT_EQ(quantityOf(gridNames()[0]), 1);
        press(window.get(), Qt::Key_Delete);
        EXPECT_EQ(quantityOf(gridNames()[0]), 0);
        EXPECT_EQ(QApplication::focusWidget(), grid) << "the keys leave the focus on the cards";
        // Without the focus the grid shows no ring.
        pos->searchField()->setFocus();
        ASSERT_TRUE(pumpUntil([&] { return !grid->hasFocus(); }));
        grid->setCurrentIndex(grid->model()->index(0, 0));
        EXPECT_NE(grid->viewport()->grab().toImage(), ringed);
        screen.reset();
        window.reset();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
}

// The category chips from the keyboard: Tab goes from the search row along the chips to the
// cards, every stop showing its focus; Space or Enter chooses the chip, which keeps the focus.
TEST_F(RegisterKeys, TabReachesTheCategoryChipsAndSpaceOrEnterChoosesOne) {
    addBusiness();
    const QString drinks = addCategory(QStringLiteral("Drinks"));
    const QString bakery = addCategory(QStringLiteral("Bakery"));
    addProduct({.name = "Tea", .categoryId = drinks});
    addProduct({.name = "Bread", .categoryId = bakery});
    addProduct({.name = "Milk"});
    PosScreen* pos = open();
    ASSERT_TRUE(pumpUntil([&] { return screen->chipRow()->isVisible(); }));
    ProductGridView* grid = pos->productGrid();
    const std::vector<tab_chain::Stop> stops = tab_chain::walk(
        window.get(), [&](QWidget* w) { return w == grid; }, 10);
    QStringList chips;
    for (const tab_chain::Stop& stop : stops) {
        EXPECT_TRUE(stop.shown && stop.drawsFocus) << tab_chain::nameOf(stop.widget);
        if (stop.widget->objectName() == QStringLiteral("posChip"))
            chips << static_cast<QAbstractButton*>(stop.widget)->text();
    }
    ASSERT_EQ(QApplication::focusWidget(), grid) << "Tab reaches the cards";
    EXPECT_EQ(chips, (QStringList{"All", "Bakery", "Drinks"}));
    // Back to the chips: Bakery by Space, Drinks by Enter, All by the keypad's Enter.
    press(window.get(), Qt::Key_Backtab);
    press(window.get(), Qt::Key_Backtab);
    auto* chip = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    ASSERT_NE(chip, nullptr);
    ASSERT_EQ(chip->text(), "Bakery");
    press(window.get(), Qt::Key_Space);
    EXPECT_EQ(gridNames(), QStringList{"Bread"});
    EXPECT_EQ(QApplication::focusWidget(), chip);
    press(window.get(), Qt::Key_Tab);
    press(window.get(), Qt::Key_Return);
    EXPECT_EQ(gridNames(), QStringList{"Tea"});
    press(window.get(), Qt::Key_Backtab);
    press(window.get(), Qt::Key_Backtab);
    key_bursts::sendKey(window.get(), Qt::Key_Enter, QStringLiteral("\r"), Qt::KeypadModifier);
    EXPECT_EQ(gridNames().size(), 3);
    EXPECT_EQ(qobject_cast<QAbstractButton*>(QApplication::focusWidget())->text(), "All");
    EXPECT_TRUE(cart().lines().empty()) << "choosing a chip adds nothing";
}

// At the host's smallest window the floating cart button sits below the cards: none is drawn
// under it, and the last row scrolls into sight above it.
TEST_F(RegisterKeys, TheFloatingCartButtonCoversNoCardAtTheSmallestWindow) {
    addBusiness();
    for (int i = 0; i < 6; ++i) addProduct({.name = QStringLiteral("Item %1").arg(i)});
    // The smallest window less the shell's bottom bar.
    PosScreen* pos = open(QLocale(QStringLiteral("en")), 480, 520);
    QWidget* button = pos->floatingCartButton();
    ASSERT_TRUE(button->isVisible());
    ProductGridView* grid = pos->productGrid();
    const QRect buttonRect(button->mapTo(pos, QPoint(0, 0)), button->size());
    QScrollBar* bar = grid->verticalScrollBar();
    ASSERT_TRUE(pumpUntil([&] { return bar->maximum() > 0; })) << "three rows do not fit";
    for (const int value : {bar->minimum(), bar->maximum() / 2, bar->maximum()}) {
        bar->setValue(value);
        QCoreApplication::processEvents();
        const int rows = grid->model()->rowCount();
        for (int row = 0; row < rows; ++row) {
            const QRect cell = grid->visualRect(grid->model()->index(row, 0));
            const QRect shown = cell.intersected(grid->viewport()->rect());
            if (shown.isEmpty()) continue;
            const QRect onScreen(grid->viewport()->mapTo(pos, shown.topLeft()), shown.size());
            EXPECT_FALSE(onScreen.intersects(buttonRect)) << "row " << row << " at " << value;
        }
    }
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    const QRect last = grid->visualRect(grid->model()->index(grid->model()->rowCount() - 1, 0));
    EXPECT_TRUE(grid->viewport()->rect().contains(last)) << "the last row can be seen whole";
}
// From the cards Tab goes on to the checkout through the cart: its clear button, then each
// line's remove, - and +, every stop showing that it has the focus.
TEST_F(RegisterKeys, FromTheCardsTabReachesTheCheckoutByVisibleStopsOnly) {
    addBusiness();
    addProduct({.name = "Tea", .barcode = QStringLiteral("4006381333931")});
    addProduct({.name = "Milk", .barcode = QStringLiteral("5012345678900")});
    PosScreen* pos = open();
    burst(window.get(), QStringLiteral("4006381333931"), Qt::Key_Return);
    burst(window.get(), QStringLiteral("5012345678900"), Qt::Key_Return);
    ASSERT_TRUE(pumpUntil(
        [&] { return cart().lines().size() == 2 && pos->searchField()->text().isEmpty(); }));
    ProductGridView* grid = pos->productGrid();
    tab_chain::walk(
        window.get(), [&](QWidget* w) { return w == grid; }, 10);
    ASSERT_EQ(QApplication::focusWidget(), grid);
    const auto isCheckout = [](QWidget* w) {
        return w->objectName() == QStringLiteral("cartCheckoutButton");
    };
    const std::vector<tab_chain::Stop> stops = tab_chain::walk(window.get(), isCheckout, 12);
    QStringList names;
    for (const tab_chain::Stop& stop : stops) {
        EXPECT_TRUE(stop.shown && stop.drawsFocus) << tab_chain::nameOf(stop.widget);
        names << stop.widget->objectName();
    }
    EXPECT_EQ(names, (QStringList{"productGrid", "cartClearButton", "cartLineRemove",
                                  "cartLineMinus", "cartLinePlus", "cartLineRemove",
                                  "cartLineMinus", "cartLinePlus", "cartCheckoutButton"}));
}
