// The kitchen display on a real database file: the history in pages of the newest orders,
// a status press that redraws only its own card, rows that turn compact with the window and
// the forward arrow that follows the reading direction.
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "core/database/daos/sale_engine.h"
#include "features/kitchen/presentation/kitchen_display_screen.h"
#include "features/kitchen/presentation/kitchen_history_card.h"
#include "features/kitchen/presentation/kitchen_history_grid.h"
#include "features/kitchen/presentation/kitchen_history_model.h"
#include "features/kitchen/presentation/kitchen_items_view.h"
#include "features/restaurant/providers/kitchen_providers.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_scope.h"
#include "restaurant_fixture.h"
#include "shared/app_icon.h"
#include "shared/busy_button.h"
#include "shared/centred_tab_bar.h"
#include "shared/ui_support.h"
#include "support/ui/layouts_settled.h"
#include "support/ui/shown_theme.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// Gives each test a business with two dishes that track no stock, so orders can be made in large
// numbers without stocking anything first.
class KitchenDisplay : public RestaurantFixture {
protected:
    void SetUp() override {
        RestaurantFixture::SetUp();
        addBusiness();
        soup = addProduct({.name = "Fish soup", .tracksStock = false});
        tea = addProduct({.name = "Mint tea", .tracksStock = false});
    }
    // `count` orders in one job, a minute apart in the order made; their sale numbers.
    QStringList orders(int count, KitchenItemStatus status, int items = 1) {
        // The ids come back in the order the sales were made, and the numbers returned below keep
        // that order.
        const QStringList ids = run([&](DbSession& s) {
            QStringList made;
            std::vector<SaleLineDraft> lines = {{soup, 1, 1.0}};
            // `items` works as a switch, not as a count: any value above 1 adds the tea, so 5
            // would still give two lines.
            if (items > 1) lines.push_back({tea, 2, 1.0});
            for (int i = 0; i < count; ++i) {
                made << SaleEngine(s, db->preferences())
                            .completeSale({.businessId = business,
                                           .lines = lines,
                                           .itemStatus = status,
                                           .orderStatus = "open"});
            }
            return made;
        });
        QStringList numbers;
        for (const QString& id : ids) {
            // Sales made in one job could share a time, which would leave their order open. The
            // count is the same for all orders of one call and the rowid sets them a minute apart:
            // with rowids 1 to 3 the offsets are 240, 300 and 360 seconds. A fourth order from a
            // later call gets 240 + 240 = 480 and so is newer than all of them.
            exec(
                "UPDATE sales SET created_at = 1700000000 + 60 * "
                "(SELECT COUNT(*) FROM sales) + 60 * rowid WHERE id = ?",
                {id});
            // The "#" is put in front because the cards' titles have it, so the result can be
            // compared with titles() directly.
            numbers << "#" + text("SELECT sale_number FROM sales WHERE id = ?", {id});
        }
        return numbers;
    }
    // A view shows its orders either as painted cards or as card widgets, and a null
    // paintedCards() means the latter. Painted titles are read from the model, so orders scrolled
    // out of sight are included.
    static QStringList titles(KitchenItemsView* view) {
        QStringList out;
        if (KitchenHistoryGrid* painted = view->paintedCards()) {
            for (int row = 0; row < painted->model()->rowCount(); ++row)
                out << painted->model()->order(row).title;
            return out;
        }
        for (KitchenOrderCard* card : view->cards()) out << card->titleText();
        return out;
    }
    // The painted grid scrolls itself, while card widgets stand in a scroll area that is found by
    // its object name.
    static QScrollBar* scrollBarOf(KitchenItemsView* view) {
        if (KitchenHistoryGrid* painted = view->paintedCards()) return painted->verticalScrollBar();
        return view->findChild<QScrollArea*>("kitchenCardsScroll")->verticalScrollBar();
    }
    // A failed assertion in here leaves only this helper, not the test that called it; the
    // caller's own checks go on.
    static void scrollToEnd(KitchenItemsView* view) {
        QScrollBar* bar = scrollBarOf(view);
        // Once the cards last shown are laid out, there is further to scroll.
        ASSERT_TRUE(pumpUntil([bar] { return bar->maximum() > bar->value(); }));
        // This is the maximum of the moment. Once another page is added the range grows, and the
        // next call has further to go.
        bar->setValue(bar->maximum());
    }
    // The ids of the two dishes, filled in SetUp and used by orders() for its lines.
    QString soup;
    QString tea;
};

}  // namespace

TEST_F(KitchenDisplay, TheHistoryShowsPagesOfTheNewestOrdersAndMoreAtTheEndOfTheScroll) {
    // Two full pages and 30 orders more, so that the third page is the one that comes back short.
    QStringList served = orders(kKitchenHistoryPageOrders * 2 + 30, KitchenItemStatus::completed);
    // orders() returns the oldest first, while the history starts with the newest.
    std::reverse(served.begin(), served.end());
    auto* kitchen = show(new KitchenDisplayScreen(*container), 1280, 800);
    KitchenItemsView* history = kitchen->historyView();
    // All items are completed, so the queue has nothing to show. Its empty state tells that it has
    // been read before the tab is changed.
    ASSERT_TRUE(pumpUntil(
        [&] { return kitchen->queueView()->currentPage()->objectName() == "kitchenEmptyState"; }));
    kitchen->tabBar()->setCurrentIndex(1);
    ASSERT_TRUE(pumpUntil([&] { return !titles(history).isEmpty(); }));
    EXPECT_EQ(titles(history), served.mid(0, kKitchenHistoryPageOrders));
    // The served orders are painted: more of them make no more widgets.
    const qsizetype widgets = history->findChildren<QWidget*>().size();
    // Each scroll to the end reads one page more, until a page comes back short.
    for (int pages : {2, 3, 3}) {
        // The third round scrolls to the end once more after the short page: there is no fourth
        // page to read, so the count of pages stays at 3 and the titles stay the same.
        scrollToEnd(history);
        ASSERT_TRUE(pumpUntil([&] {
            return titles(history).size() ==
                   std::min<qsizetype>(served.size(), pages * kKitchenHistoryPageOrders);
        })) << pages;
        EXPECT_EQ(kitchen->historyPages(), pages);
        EXPECT_EQ(titles(history), served.mid(0, pages * kKitchenHistoryPageOrders));
    }
    // An order served now comes first, on the pages already read.
    const QStringList latest = orders(1, KitchenItemStatus::completed);
    ASSERT_TRUE(pumpUntil([&] { return titles(history).value(0) == latest[0]; }));
    // The third page still has room, so the new order joins the list and pushes none out at the
    // end.
    EXPECT_EQ(titles(history).size(), served.size() + 1);
    // The count was taken with one page shown. Neither two more pages nor the new order may have
    // added a widget.
    EXPECT_EQ(history->findChildren<QWidget*>().size(), widgets);
}

TEST_F(KitchenDisplay, AStatusPressRedrawsOnlyItsOwnCard) {
    const QStringList open = orders(3, KitchenItemStatus::newItem, 2);
    auto* kitchen = show(new KitchenDisplayScreen(*container), 1280, 800);
    KitchenItemsView* queue = kitchen->queueView();
    ASSERT_TRUE(pumpUntil([&] { return queue->cards().size() == 3; }));
    // Unlike the history, the queue runs from the oldest order to the newest, as orders() returns
    // them, so nothing is reversed here.
    EXPECT_EQ(titles(queue), open);
    const auto rowsOf = [](KitchenOrderCard* card) {
        return card->findChildren<QWidget*>("kitchenItemRow");
    };
    // Collected anew at each call and compared by address: if either card had rebuilt its rows,
    // the pointers would differ from those in `before`. Two cards with two items each make 4.
    const auto others = [&] { return rowsOf(queue->cards()[1]) + rowsOf(queue->cards()[2]); };
    const QList<QWidget*> before = others();
    ASSERT_EQ(before.size(), 4);
    KitchenOrderCard* first = queue->cards()[0];
    // A QPointer turns null when its button is destroyed, so the assertion after the click can
    // notice a replaced button without touching freed memory.
    const QPointer<BusyButton> pressed =
        first->findChildren<BusyButton*>("kitchenAdvanceButton")[0];
    const QList<QWidget*> ownRows = rowsOf(first);
    pressed->click();
    // While the change is on its way the pressed button itself turns its ring.
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(pressed->isBusy());
    // A disabled button ignores clicks, so the same step cannot be pressed again while the first
    // press is on its way.
    EXPECT_FALSE(pressed->isEnabled());
    EXPECT_EQ(rowsOf(first), ownRows);
    // Only visible buttons count, so that the result is what a person would read on the card from
    // top to bottom.
    const auto labels = [&] {
        QStringList out;
        for (BusyButton* b : first->findChildren<BusyButton*>("kitchenAdvanceButton")) {
            if (b->isVisible()) out << b->text();
        }
        return out;
    };
    // Waits for both signs, since either alone could come first: no item is busy any more, and the
    // labels have changed. The pressed item went from new to preparing and now offers "Mark
    // ready", while the card's second item still offers "Start preparing".
    ASSERT_TRUE(pumpUntil([&] {
        return kitchen->busyItemIds().isEmpty() &&
               labels() == QStringList({"Mark ready", "Start preparing"});
    })) << labels().join(", ").toStdString();
    EXPECT_EQ(queue->cards()[0], first);
    // The same four row widgets as before the press, so the two other cards were left alone.
    EXPECT_EQ(others(), before);
    // Six items were stored, and exactly one has moved on.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sale_items WHERE item_status = 'preparing'"), 1);
}

TEST_F(KitchenDisplay, ACardIsUpdatedInPlaceAndTheFocusedButtonKeepsItsFocus) {
    orders(1, KitchenItemStatus::newItem, 2);
    auto* kitchen = show(new KitchenDisplayScreen(*container), 1280, 800);
    KitchenItemsView* queue = kitchen->queueView();
    ASSERT_TRUE(pumpUntil([&] { return queue->cards().size() == 1; }));
    // A widget has the focus only in an active window, so hasFocus() below would be false without
    // this step.
    kitchen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(kitchen->window()));
    const QPointer<KitchenOrderCard> card = queue->cards()[0];
    // One button for each of the two items. The list is kept to compare the addresses after the
    // change.
    const QList<BusyButton*> buttons = card->findChildren<BusyButton*>("kitchenAdvanceButton");
    ASSERT_EQ(buttons.size(), 2);
    const QPointer<BusyButton> pressed = buttons[0];
    const QPointer<BusyButton> focused = buttons[1];
    focused->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(focused->hasFocus());
    // The other item moves on: its row says so, and nothing of the card is made anew.
    pressed->click();
    // `pressed` is tested on each try before its text is read, because a rebuilt card would have
    // destroyed the button by then.
    ASSERT_TRUE(pumpUntil([&] {
        return kitchen->busyItemIds().isEmpty() && pressed && pressed->text() == "Mark ready";
    }));
    EXPECT_EQ(queue->cards()[0], card.data());
    ASSERT_TRUE(focused);
    EXPECT_TRUE(focused->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), focused.data());
    // The same two buttons in the same order. Equal texts alone would not show this, since a
    // rebuilt card could carry them too.
    EXPECT_EQ(card->findChildren<BusyButton*>("kitchenAdvanceButton"), buttons);
    // Only the other item was advanced, so this one still offers its first step.
    EXPECT_EQ(focused->text(), "Start preparing");
}

TEST_F(KitchenDisplay, TheServedOrdersAreReadOnlyOnceTheHistoryIsLookedAt) {
    const QStringList served = orders(1, KitchenItemStatus::completed);
    orders(1, KitchenItemStatus::newItem);
    auto* kitchen = show(new KitchenDisplayScreen(*container), 1280, 800);
    KitchenItemsView* queue = kitchen->queueView();
    ASSERT_TRUE(pumpUntil([&] { return queue->cards().size() == 1; }));
    // The queue is put to use before the history is opened: a change of status must not cause the
    // served orders to be read either.
    queue->cards()[0]->findChild<BusyButton*>("kitchenAdvanceButton")->click();
    // An empty busy list alone could also mean that the change had not begun, so the stored status
    // is checked with it.
    ASSERT_TRUE(pumpUntil([&] {
        return kitchen->busyItemIds().isEmpty() &&
               scalar("SELECT COUNT(*) FROM sale_items WHERE item_status = 'preparing'") == 1;
    }));
    const auto& firstPage = kitchenHistoryProvider(kitchenHistoryKey(business, 1));
    // The container knows the provider of page 1 only once something has asked for it, so this
    // shows that no history was read up to here.
    EXPECT_FALSE(container->exists(firstPage));
    kitchen->tabBar()->setCurrentIndex(1);
    ASSERT_TRUE(pumpUntil([&] { return titles(kitchen->historyView()) == served; }));
    EXPECT_TRUE(container->exists(firstPage));
}

TEST_F(KitchenDisplay, AQueueCardIsBuiltOnceItComesWithinAScreenOfSight) {
    orders(45, KitchenItemStatus::newItem, 2);
    auto* kitchen = show(new KitchenDisplayScreen(*container), 1280, 800);
    KitchenItemsView* queue = kitchen->queueView();
    // There is a card object for each of the 45 orders from the start. What is put off is its
    // content, and isBuilt() tells whether that has been made.
    ASSERT_TRUE(pumpUntil([&] { return queue->cards().size() == 45; }));
    auto* scroll = queue->findChild<QScrollArea*>("kitchenCardsScroll");
    QWidget* viewport = scroll->viewport();
    // Every card the viewport shows is built, and none more than a screen below it.
    const auto checkSight = [&] {
        const int top = scroll->verticalScrollBar()->value();
        const int sight = viewport->height();
        int built = 0;
        for (KitchenOrderCard* card : queue->cards()) {
            // A card's geometry is in the coordinates of the scrolled content; taking off the
            // scroll value gives its place in the viewport.
            const QRect shown = card->geometry().translated(0, -top);
            if (shown.intersects(viewport->rect())) {
                EXPECT_TRUE(card->isBuilt()) << shown.y();
            }
            // Twice the height of the viewport is one screen below its lower edge. With a viewport
            // 700 high scrolled to 1000, a card at 2500 stands at 1500, beyond 1400, and must not
            // be built yet. Cards between 700 and 1400 may be in either state.
            if (shown.top() > 2 * sight) {
                EXPECT_FALSE(card->isBuilt()) << shown.y();
            }
            built += card->isBuilt();
        }
        return built;
    };
    // A range above 0 shows that the cards have been laid out and reach below the viewport; before
    // that their places mean nothing.
    ASSERT_TRUE(pumpUntil([&] { return scroll->verticalScrollBar()->maximum() > 0; }));
    const int first = checkSight();
    // At least one card is built and at least one is not. With 45 built ones nothing would have
    // been put off.
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 45);
    // The titles can be read from cards that are not built yet.
    EXPECT_EQ(titles(queue).size(), 45);
    // Scrolled to the end, the last cards are built and stand where the grid puts them; the
    // scroll range follows the heights the cards take once built.
    QScrollBar* bar = scroll->verticalScrollBar();
    // Building cards changes their heights and with them the maximum, so each try scrolls to the
    // end as it stands at that moment.
    ASSERT_TRUE(pumpUntil([&] {
        bar->setValue(bar->maximum());
        return queue->cards().back()->isBuilt();
    }));
    // QRect::bottom() is the last row inside the card, hence the 1, and 16 is the margin under it.
    // A card at 1000 with a height of 200 has its bottom at 1199, and the content is then 1199 +
    // 16 + 1 = 1216 high.
    ASSERT_TRUE(pumpUntil([&] {
        return queue->cards().back()->geometry().bottom() + 16 + 1 == scroll->widget()->height();
    }));
    // The rule is checked again at the end of the scroll, where the cards in sight are other ones.
    // The count is of no interest this time.
    checkSight();
    KitchenOrderCard* last = queue->cards().back();
    // Two items give two buttons, so the card that says it is built does have its content.
    EXPECT_EQ(last->findChildren<BusyButton*>("kitchenAdvanceButton").size(), 2);
    EXPECT_EQ(last->titleText(), titles(queue).back());
}

TEST_F(KitchenDisplay, TheTabKeyWalksTheQueuesButtonsInOrderDownToTheLastCard) {
    // One item to an order makes one button to a card, so each Tab has to go on by exactly one
    // card.
    orders(60, KitchenItemStatus::newItem);
    auto* kitchen = show(new KitchenDisplayScreen(*container), 1280, 800);
    KitchenItemsView* queue = kitchen->queueView();
    ASSERT_TRUE(pumpUntil([&] { return queue->cards().size() == 60; }));
    // The last card has no button to stop at when the walk begins. Tab can arrive there only if
    // cards are built ahead of the focus.
    ASSERT_FALSE(queue->cards().back()->isBuilt());
    kitchen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(kitchen->window()));
    // The index of the card that holds the widget, or -1 if there is no focus or it is outside the
    // cards. A -1 in `visited` makes the comparison at the end fail.
    const auto cardOf = [&](QWidget* focused) -> int {
        const QList<KitchenOrderCard*> cards = queue->cards();
        for (int i = 0; i < cards.size(); ++i) {
            if (focused && cards[i]->isAncestorOf(focused)) return i;
        }
        return -1;
    };
    BusyButton* firstButton =
        queue->cards().front()->findChild<BusyButton*>("kitchenAdvanceButton");
    ASSERT_TRUE(firstButton);
    firstButton->setFocus(Qt::TabFocusReason);
    // The list starts with the card that has the focus already, so 59 presses give 60 entries, 0
    // to 59.
    QList<int> visited{cardOf(QApplication::focusWidget())};
    for (int press = 0; press < 59; ++press) {
        // The key is sent to whatever has the focus now, so each press sets out from where the one
        // before it landed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << cardOf(QApplication::focusWidget());
    }
    QList<int> expected;
    for (int i = 0; i < 60; ++i) expected << i;
    EXPECT_EQ(visited, expected);
    // The card the focus reached is scrolled into sight.
    auto* scroll = queue->findChild<QScrollArea*>("kitchenCardsScroll");
    const QRect last =
        queue->cards().back()->geometry().translated(0, -scroll->verticalScrollBar()->value());
    EXPECT_TRUE(scroll->viewport()->rect().intersects(last));
}

TEST_F(KitchenDisplay, TheAdvanceButtonKeepsItsSizeWhileItsRingTurns) {
    const AppTheme theme = container->read(appThemeProvider);
    const QIcon arrow = appIcon(AppIcon::arrowForward, theme.colorScheme.onPrimary, 18);
    const QIcon check = appIcon(AppIcon::check, theme.colorScheme.onPrimary, 18);
    // An empty QIcon stands for no icon, so a case can have one on either side or none.
    struct Case {
        QString text;
        QIcon icon;
        QIcon trailing;
    };
    // The cases cover a trailing icon, a leading one, and text alone. The last text has an
    // ampersand, which Qt reads as a shortcut mark in button texts.
    for (const Case& c : std::vector<Case>{{"Mark ready", {}, arrow},
                                           {"Start preparing", {}, arrow},
                                           {"Complete", check, {}},
                                           {"Food & Drinks", {}, {}}}) {
        SCOPED_TRACE(c.text.toStdString());
        auto* button = show(new BusyButton(theme.colorScheme, nullptr, 16), 300, 60);
        setButtonVariant(button, AppButtonVariant::filled);
        button->setIdle(c.text, c.icon);
        button->setTrailingIcon(c.trailing);
        // Layouts follow the size hint. If it changed with the ring, the button and what stands
        // beside it would shift on each press.
        const QSize idle = button->sizeHint();
        button->setBusy(true);
        EXPECT_EQ(button->sizeHint(), idle);
        button->setBusy(false);
        EXPECT_EQ(button->sizeHint(), idle);
    }
}

TEST_F(KitchenDisplay, RowsTurnCompactWhenTheWindowIsNarrowerThan600) {
    orders(1, KitchenItemStatus::newItem);
    auto* kitchen = show(new KitchenDisplayScreen(*container), 800, 700);
    KitchenItemsView* queue = kitchen->queueView();
    ASSERT_TRUE(pumpUntil([&] { return queue->cards().size() == 1; }));
    // A rebuilt card lets its old rows go later: the square on screen is the one that counts.
    const auto square = [&] {
        KitchenOrderCard* card = queue->cards()[0];
        for (QLabel* label : card->findChildren<QLabel*>("kitchenItemQuantity")) {
            // isVisibleTo asks whether the label would show if the card did, so it leaves out what
            // is hidden inside the card itself.
            if (label->isVisibleTo(card)) return label->minimumWidth();
        }
        // No visible square at all. Neither 30 nor 34 matches this, so the check fails.
        return -1;
    };
    // The limit itself is not compact: 599 is, 600 is not. The window starts at 800 and each width
    // turns the state left by the one before, so the wait cannot be met by the old state.
    for (const auto& [width, compact, side] : std::vector<std::tuple<int, bool, int>>{
             {599, true, 30}, {600, false, 34}, {450, true, 30}, {1280, false, 34}}) {
        SCOPED_TRACE(width);
        kitchen->resize(width, 700);
        ASSERT_TRUE(pumpUntil([&] { return queue->cards()[0]->hasCompactRows() == compact; }));
        EXPECT_EQ(square(), side);
        // The tab bar changes at the same limit as the rows.
        EXPECT_EQ(kitchen->tabBar()->height(), compact ? 42 : 48);
    }
}

TEST_F(KitchenDisplay, TheForwardArrowPointsTheWayTheTextReads) {
    orders(1, KitchenItemStatus::newItem);
    const AppTheme theme = container->read(appThemeProvider);
    // QIcon has no comparison of its own, so two icons are drawn at the same size and compared by
    // their pixels.
    const auto image = [](const QIcon& icon) { return icon.pixmap(18, 18).toImage(); };
    for (const auto& [direction, arrow] : std::vector<std::pair<Qt::LayoutDirection, AppIcon>>{
             {Qt::LeftToRight, AppIcon::arrowForward}, {Qt::RightToLeft, AppIcon::arrowBack}}) {
        SCOPED_TRACE(int(direction));
        // Set before the screen is built, so that its buttons are made in this direction from the
        // start.
        QGuiApplication::setLayoutDirection(direction);
        auto* kitchen = show(new KitchenDisplayScreen(*container), 1280, 800);
        ASSERT_TRUE(pumpUntil([&] { return kitchen->queueView()->cards().size() == 1; }));
        // value(0) gives null for an empty list, where an index of 0 would be out of range; the
        // assertion below then stops the test.
        BusyButton* button = kitchen->findChildren<BusyButton*>("kitchenAdvanceButton").value(0);
        ASSERT_TRUE(button);
        EXPECT_EQ(image(button->trailingIcon()),
                  image(appIcon(arrow, theme.colorScheme.onPrimary, 18)));
    }
}

namespace {

// A completed item made without the database. Items with the same `sale` belong to one order. The
// item id is put together from sale and name, so two items of a sale need different names or an id
// set by hand.
KitchenOrderItem servedItem(const QString& sale, const QString& number, const QString& name) {
    KitchenOrderItem item;
    item.itemId = sale + "-" + name;
    item.saleId = sale;
    item.saleNumber = number;
    item.productName = name;
    item.quantity = 1;
    item.status = KitchenItemStatus::completed;
    // A fixed time, the same for all items, so the result does not depend on when the test runs.
    item.createdAt = QDateTime::fromSecsSinceEpoch(1700000000);
    return item;
}

}  // namespace

TEST_F(KitchenDisplay, TheHistoryCardsShareTheColumnsOfTheViewWidthAndMirrorRightToLeft) {
    const AppTheme theme = container->read(appThemeProvider);
    std::vector<KitchenOrderItem> items;
    // Four sales with one item each make four cards, enough for a second row even with three
    // columns.
    for (int i = 0; i < 4; ++i)
        items.push_back(servedItem(QString::number(i), QString::number(100 + i), "Fish soup"));
    // The widths stand on both sides of each limit: 1100 gives three columns and 1099 two, 700
    // gives two and 699 one.
    for (const auto& [width, columns] :
         std::vector<std::pair<int, int>>{{1100, 3}, {1099, 2}, {700, 2}, {699, 1}}) {
        for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            SCOPED_TRACE(testing::Message() << width << " " << int(direction));
            auto* grid = show(new KitchenHistoryGrid(theme), width, 2000);
            grid->setLayoutDirection(direction);
            grid->model()->setItems(items, theme.colorScheme, grid);
            // The sums below start from the full width. A frame or a scroll bar taking some of it
            // would make them all wrong.
            ASSERT_EQ(grid->viewport()->width(), width);
            EXPECT_EQ(grid->columnCount(), columns);
            // A margin of 16 at each side and a gap of 16 between columns; the rest is shared out
            // in whole pixels. At 1100 with three columns that is 1100 - 32 - 32 = 1036, and 1036
            // / 3 gives 345. At 699 the one column gets 667.
            const int card = (width - 32 - (columns - 1) * 16) / columns;
            const QRect first = grid->cardRect(0);
            EXPECT_EQ(first.width(), card);
            EXPECT_EQ(first.top(), 16);
            if (direction == Qt::LeftToRight) {
                EXPECT_EQ(first.left(), 16);
            } else {
                // QRect::right() is the last column inside the card, so a margin of 16 puts it at
                // width - 17: 1083 for a width of 1100.
                EXPECT_EQ(first.right(), width - 17);
            }
            // The card after the last column starts the next row, 16 below the tallest.
            const QRect nextRow = grid->cardRect(columns);
            EXPECT_EQ(nextRow.left(), first.left());
            // The cards hold one like item each, so the first is as tall as the tallest of its row
            // and its own bottom can be used.
            EXPECT_EQ(nextRow.top(), first.bottom() + 1 + 16);
            if (columns > 1) {
                // One card and one gap, 345 + 16 = 361 at 1100. Mirrored, the second card lies to
                // the left and the difference is negative, hence the absolute value.
                EXPECT_EQ(std::abs(grid->cardRect(1).left() - first.left()), card + 16);
            }
        }
    }
}

TEST_F(KitchenDisplay, AHistoryCardPutsItsChipsBesideTheTitleOrUnderItWhenNarrow) {
    const AppTheme theme = container->read(appThemeProvider);
    KitchenHistoryModel model;
    KitchenOrderItem item = servedItem("s", "42", "Fish soup");
    item.tableLabel = "Table 4";
    // 66 characters, too long for the chip at either header layout, so it has to be cut.
    item.staffName = QString("Amira ") + QString(60, 'x');
    // The copy keeps the sale, the table and the staff, so both items fall into one order and its
    // chips are still two, not four.
    KitchenOrderItem second = item;
    second.itemId = "s-2";
    second.productName = "Mint tea";
    second.status = KitchenItemStatus::ready;
    QWidget context;
    model.setItems({item, second}, theme.colorScheme, &context);
    const KitchenHistoryModel::Order& order = model.order(0);
    ASSERT_EQ(order.chips.size(), 2u);
    EXPECT_EQ(order.title, "#42");
    EXPECT_EQ(order.items[1].status.label, "Ready");
    KitchenHistoryCardDelegate delegate(theme);
    // The limit is the width of the card: 480 still has the chips beside the title, 479 has them
    // under it.
    for (const auto& [width, compact] :
         std::vector<std::pair<int, bool>>{{480, false}, {479, true}, {300, true}}) {
        for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            SCOPED_TRACE(testing::Message() << width << " " << int(direction));
            const KitchenHistoryCardGeometry g =
                delegate.geometry(order, QPoint(10, 20), width, direction);
            EXPECT_EQ(g.compactHeader, compact);
            const QRect& table = g.chips[0].box;
            if (compact) {
                // Under the title the chip may start only where the title ends; beside it, the
                // chip starts higher than that, so the two share a band.
                EXPECT_GE(table.top(), g.title.bottom());
            } else {
                EXPECT_LT(table.top(), g.title.bottom());
            }
            // The long staff chip keeps to its most and ends in an ellipsis.
            EXPECT_LE(g.chips[1].box.width(), compact ? 210 : 260);
            EXPECT_TRUE(g.chips[1].shown.endsWith(QChar(0x2026)));
            for (const auto& chip : g.chips) EXPECT_TRUE(g.card.contains(chip.box));
            EXPECT_LT(g.chips[1].box.bottom(), g.headerDivider.top());
            ASSERT_EQ(g.items.size(), 2u);
            // The header's own divider already stands above the first item, so a line is drawn
            // only from the second item on.
            EXPECT_TRUE(g.items[0].divider.isNull());
            // The line leaves 1 free at each side of the card and 16 more at the start side. With
            // the card at x 10 and 480 wide it is 462 long: from 27 to 488 left to right, from 11
            // to 472 mirrored. It begins level with the title in both.
            EXPECT_EQ(g.items[1].divider.width(), width - 2 - 16);
            EXPECT_LT(g.items[1].divider.bottom(), g.items[1].square.top());
            // The title and the squares at the start side, the badges at the end.
            if (direction == Qt::LeftToRight) {
                EXPECT_EQ(g.title.left(), 10 + 17);
                EXPECT_LT(g.items[0].square.right(), g.items[0].badge.left());
                EXPECT_EQ(g.items[1].divider.right(), 10 + width - 2);
            } else {
                // 10 + width - 1 is the card's last column, and the title ends 17 before it, as it
                // starts 17 after the first one in the other direction.
                EXPECT_EQ(g.title.right(), 10 + width - 1 - 17);
                EXPECT_GT(g.items[0].square.left(), g.items[0].badge.right());
                EXPECT_EQ(g.items[1].divider.left(), 11);
            }
            // At least 10 are left between the last item's name and the lower edge of the card.
            EXPECT_GE(g.card.bottom(), g.items[1].name.bottom() + 10);
        }
    }
}

TEST_F(KitchenDisplay, TheHistoryIsPaintedInTheWindowsLanguageAndDirection) {
    orders(1, KitchenItemStatus::completed, 2);
    const AppTheme theme = container->read(appThemeProvider);
    // The window is put together by hand so that the language scope stands in it before the screen
    // is built inside.
    QWidget window;
    auto* scope = new AppLocalizationsScope(QList<QLocale>{QLocale(QLocale::Arabic)}, &window);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QVBoxLayout(&window);
    auto* kitchen = new KitchenDisplayScreen(*container, &window);
    layout->addWidget(kitchen);
    window.resize(1280, 800);
    window.show();
    kitchen->tabBar()->setCurrentIndex(1);
    // The painted grid is there as soon as the screen is built, still without orders, so the wait
    // below can ask it directly.
    KitchenHistoryGrid* history = kitchen->historyView()->paintedCards();
    ASSERT_TRUE(
        pumpUntil([&] { return history->isVisible() && history->model()->rowCount() == 1; }));
    const KitchenHistoryModel::Order& order = history->model()->order(0);
    ASSERT_EQ(order.items.size(), 2u);
    // The label has to equal the scope's own text and also differ from the English word. Without
    // the second check, English in both places would pass.
    EXPECT_EQ(order.items[0].status.label, textsFor(scope).kitchenStatusCompleted());
    EXPECT_NE(order.items[0].status.label, "Completed");
    const QRect card = history->cardRect(0);
    EXPECT_EQ(card.right(), history->viewport()->width() - 17);
    // The quantity square is painted in the theme's container colour, at the right.
    const KitchenHistoryCardGeometry g =
        history->delegate()->geometry(order, card.topLeft(), card.width(), Qt::RightToLeft);
    const QImage shot = history->viewport()->grab().toImage();
    // Two pixels in from the right edge of the square, to keep clear of the number painted in it.
    const QPoint inSquare(g.items[0].square.right() - 2, g.items[0].square.center().y());
    // The capture is larger than the widget by the device pixel ratio: at a ratio of 2 the point
    // 100, 50 is read at 200, 100.
    EXPECT_EQ(shot.pixelColor(inSquare * shot.devicePixelRatio()).rgb(),
              theme.colorScheme.primaryContainer.rgb());
    // Even the left edge of the square is past the middle of the card, so all of it is in the
    // right half.
    EXPECT_GT(g.items[0].square.left(), card.center().x());
}

// In the app's look each tab's icon stands clear before its label (measured in the font the
// label is drawn in), and the selected tab's icon takes its label's colour.
TEST_F(KitchenDisplay, TheTabsIconsStandClearOfTheirLabelsAndTheSelectedOneIsInItsColour) {
    // A light theme is fixed because the search for the icon's ink below takes the darkest pixel,
    // which needs ink darker than its ground.
    const AppTheme theme = AppTheme::light();
    showTheme(*container, theme);
    auto* kitchen = show(new KitchenDisplayScreen(*container), 1280, 800);
    // The cast gives access to iconRect(), and relies on the screen using this kind of tab bar.
    auto* bar = static_cast<CentredTabBar*>(kitchen->tabBar());
    ASSERT_TRUE(pumpUntil([&] { return !bar->tabText(0).isEmpty(); }));
    for (const int selected : {0, 1}) {
        SCOPED_TRACE(selected);
        bar->setCurrentIndex(selected);
        // The bar lays its tabs out again after the change, in its own time: read it once every
        // icon, with the gap after it, lies inside what is captured and stays where it is.
        const auto iconRects = [&] {
            std::vector<QRect> rects;
            for (int i = 0; i < bar->count(); ++i) rects.push_back(bar->iconRect(i));
            return rects;
        };
        ASSERT_TRUE(layoutsSettle(kitchen));
        // Starts empty, so the first look can never count as steady: the icons have to be in the
        // same places on two looks in a row.
        std::vector<QRect> lastSeen;
        ASSERT_TRUE(pumpUntil([&] {
            const std::vector<QRect> now = iconRects();
            const bool inside = std::all_of(now.begin(), now.end(), [&](const QRect& icon) {
                // The icon is widened by 4 to the right, the same gap that is searched for label
                // ink further down.
                return !icon.isEmpty() && bar->rect().contains(icon.adjusted(0, 0, 4, 0));
            });
            const bool steady = now == lastSeen;
            lastSeen = now;
            return inside && steady;
        })) << "the tabs' icons did not settle inside the bar";
        // On the page's ground, as the bar is seen.
        const auto seen = [&] {
            // The format has no alpha, so pixels the bar leaves clear take the ground's colour and
            // their lightness can be compared. The image is as large as the bar in its own units,
            // so the icon rectangles can be used on it unscaled.
            QImage flat(bar->size(), QImage::Format_RGB32);
            flat.fill(theme.scaffoldBackground);
            QPainter painter(&flat);
            painter.drawImage(0, 0, bar->grab().toImage());
            return flat;
        };
        const QImage drawn = seen();
        // The same bar with see-through icons: only the labels are drawn.
        std::vector<QIcon> icons;
        // A clear icon and not an empty one: without an icon a tab bar keeps no room for it, and
        // the label would move into the place to be searched.
        QPixmap clear(20, 20);
        clear.fill(Qt::transparent);
        for (int i = 0; i < bar->count(); ++i) {
            icons.push_back(bar->tabIcon(i));
            bar->setTabIcon(i, QIcon(clear));
        }
        const QImage labels = seen();
        // The real icons go back before their rectangles are read, and the next round needs them
        // for its own picture.
        for (int i = 0; i < bar->count(); ++i) bar->setTabIcon(i, icons[size_t(i)]);
        for (int i = 0; i < bar->count(); ++i) {
            SCOPED_TRACE(bar->tabText(i).toStdString());
            const QRect icon = bar->iconRect(i);
            ASSERT_FALSE(icon.isEmpty());
            // The ground is taken for each tab separately, from the picture without icons, because
            // the selected tab may be drawn on another one.
            const QColor ground = labels.pixelColor(icon.center());
            // No ink of the label within the icon's square or the gap after it.
            for (int x = icon.left(); x <= icon.right() + 4; ++x) {
                for (int y = icon.top(); y <= icon.bottom(); ++y) {
                    const QColor c = labels.pixelColor(x, y);
                    // Lightness runs from 0 to 255. A difference below 40 lets faint shading pass
                    // but not the dark strokes of a letter.
                    ASSERT_LT(std::abs(c.lightness() - ground.lightness()), 40)
                        << "label ink at " << x << "," << y;
                }
            }
            // The icon's darkest ink, in the colour of its label.
            QColor ink = ground;
            // The edges of an icon are blended with the ground, so its darkest pixel comes closest
            // to the colour it was drawn in. If nothing is darker than the ground, `ink` stays the
            // ground's colour.
            for (int x = icon.left(); x <= icon.right(); ++x) {
                for (int y = icon.top(); y <= icon.bottom(); ++y) {
                    const QColor c = drawn.pixelColor(x, y);
                    if (c.lightness() < ink.lightness()) ink = c;
                }
            }
            // Only the selected tab is in the primary colour, so with both tabs selected in turn
            // each is checked in both colours.
            const QColor want =
                i == selected ? theme.colorScheme.primary : theme.colorScheme.onSurfaceVariant;
            // Hue and lightness may each differ a little, since blending at the edges keeps even
            // the darkest pixel from matching exactly.
            EXPECT_LT(std::abs(ink.hue() - want.hue()) % 360, 20)
                << ink.name().toStdString() << " for " << want.name().toStdString();
            EXPECT_LT(std::abs(ink.lightness() - want.lightness()), 30)
                << ink.name().toStdString() << " for " << want.name().toStdString();
        }
    }
}
