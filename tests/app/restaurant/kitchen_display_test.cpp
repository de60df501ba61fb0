// The kitchen display on a real database file: the history in pages of the newest orders,
// a status press that redraws only its own card, rows that turn compact with the window and
// the forward arrow that follows the reading direction.
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>

#include "core/database/daos/sale_engine.h"
#include "features/kitchen/presentation/kitchen_display_screen.h"
#include "features/kitchen/presentation/kitchen_items_view.h"
#include "features/restaurant/providers/kitchen_providers.h"
#include "restaurant_fixture.h"
#include "shared/app_icon.h"
#include "shared/busy_button.h"
#include "ui/theme/app_theme_provider.h"

namespace {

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
        const QStringList ids = run([&](DbSession& s) {
            QStringList made;
            std::vector<SaleLineDraft> lines = {{soup, 1, 1.0}};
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
            exec(
                "UPDATE sales SET created_at = 1700000000 + 60 * "
                "(SELECT COUNT(*) FROM sales) + 60 * rowid WHERE id = ?",
                {id});
            numbers << "#" + text("SELECT sale_number FROM sales WHERE id = ?", {id});
        }
        return numbers;
    }
    static QStringList titles(KitchenItemsView* view) {
        QStringList out;
        for (KitchenOrderCard* card : view->cards()) out << card->titleText();
        return out;
    }
    static void scrollToEnd(KitchenItemsView* view) {
        QScrollBar* bar = view->findChild<QScrollArea*>("kitchenCardsScroll")->verticalScrollBar();
        // Once the cards last shown are laid out, there is further to scroll.
        ASSERT_TRUE(pumpUntil([bar] { return bar->maximum() > bar->value(); }));
        bar->setValue(bar->maximum());
    }
    QString soup;
    QString tea;
};

}  // namespace

TEST_F(KitchenDisplay, TheHistoryShowsPagesOfTheNewestOrdersAndMoreAtTheEndOfTheScroll) {
    QStringList served = orders(kKitchenHistoryPageOrders * 2 + 30, KitchenItemStatus::completed);
    std::reverse(served.begin(), served.end());
    auto* kitchen = show(new KitchenDisplayScreen(*container), 1280, 800);
    KitchenItemsView* history = kitchen->historyView();
    ASSERT_TRUE(pumpUntil(
        [&] { return kitchen->queueView()->currentPage()->objectName() == "kitchenEmptyState"; }));
    kitchen->tabBar()->setCurrentIndex(1);
    ASSERT_TRUE(pumpUntil([&] { return !history->cards().isEmpty(); }));
    EXPECT_EQ(titles(history), served.mid(0, kKitchenHistoryPageOrders));
    // Each scroll to the end reads one page more, until a page comes back short.
    for (int pages : {2, 3, 3}) {
        scrollToEnd(history);
        ASSERT_TRUE(pumpUntil([&] {
            return history->cards().size() ==
                   std::min<qsizetype>(served.size(), pages * kKitchenHistoryPageOrders);
        })) << pages;
        EXPECT_EQ(kitchen->historyPages(), pages);
        EXPECT_EQ(titles(history), served.mid(0, pages * kKitchenHistoryPageOrders));
    }
    // An order served now comes first, on the pages already read.
    const QStringList latest = orders(1, KitchenItemStatus::completed);
    ASSERT_TRUE(pumpUntil([&] { return titles(history).value(0) == latest[0]; }));
    EXPECT_EQ(history->cards().size(), served.size() + 1);
}

TEST_F(KitchenDisplay, AStatusPressRedrawsOnlyItsOwnCard) {
    const QStringList open = orders(3, KitchenItemStatus::newItem, 2);
    auto* kitchen = show(new KitchenDisplayScreen(*container), 1280, 800);
    KitchenItemsView* queue = kitchen->queueView();
    ASSERT_TRUE(pumpUntil([&] { return queue->cards().size() == 3; }));
    EXPECT_EQ(titles(queue), open);
    const auto rowsOf = [](KitchenOrderCard* card) {
        return card->findChildren<QWidget*>("kitchenItemRow");
    };
    const auto others = [&] { return rowsOf(queue->cards()[1]) + rowsOf(queue->cards()[2]); };
    const QList<QWidget*> before = others();
    ASSERT_EQ(before.size(), 4);
    KitchenOrderCard* first = queue->cards()[0];
    first->findChildren<BusyButton*>("kitchenAdvanceButton")[0]->click();
    const auto labels = [&] {
        QStringList out;
        for (BusyButton* b : first->findChildren<BusyButton*>("kitchenAdvanceButton")) {
            if (b->isVisible()) out << b->text();
        }
        return out;
    };
    ASSERT_TRUE(pumpUntil([&] {
        return kitchen->busyItemIds().isEmpty() &&
               labels() == QStringList({"Mark ready", "Start preparing"});
    })) << labels().join(", ").toStdString();
    EXPECT_EQ(queue->cards()[0], first);
    EXPECT_EQ(others(), before);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sale_items WHERE item_status = 'preparing'"), 1);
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
            if (label->isVisibleTo(card)) return label->minimumWidth();
        }
        return -1;
    };
    for (const auto& [width, compact, side] : std::vector<std::tuple<int, bool, int>>{
             {599, true, 30}, {600, false, 34}, {450, true, 30}, {1280, false, 34}}) {
        SCOPED_TRACE(width);
        kitchen->resize(width, 700);
        ASSERT_TRUE(pumpUntil([&] { return queue->cards()[0]->hasCompactRows() == compact; }));
        EXPECT_EQ(square(), side);
        EXPECT_EQ(kitchen->tabBar()->height(), compact ? 42 : 48);
    }
}

TEST_F(KitchenDisplay, TheForwardArrowPointsTheWayTheTextReads) {
    orders(1, KitchenItemStatus::newItem);
    const AppTheme theme = container->read(appThemeProvider);
    const auto image = [](const QIcon& icon) { return icon.pixmap(18, 18).toImage(); };
    for (const auto& [direction, arrow] : std::vector<std::pair<Qt::LayoutDirection, AppIcon>>{
             {Qt::LeftToRight, AppIcon::arrowForward}, {Qt::RightToLeft, AppIcon::arrowBack}}) {
        SCOPED_TRACE(int(direction));
        QGuiApplication::setLayoutDirection(direction);
        auto* kitchen = show(new KitchenDisplayScreen(*container), 1280, 800);
        ASSERT_TRUE(pumpUntil([&] { return kitchen->queueView()->cards().size() == 1; }));
        BusyButton* button = kitchen->findChildren<BusyButton*>("kitchenAdvanceButton").value(0);
        ASSERT_TRUE(button);
        EXPECT_EQ(image(button->trailingIcon()),
                  image(appIcon(arrow, theme.colorScheme.onPrimary, 18)));
    }
}
