// The restaurant road on a real database file: the waiter sends an order for a table, the
// kitchen moves its items to ready and completed, more items are added, and the order is
// closed and paid.
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <algorithm>

#include "add_items_cards.h"
#include "core/utils/money_minor_units.h"
#include "features/kitchen/presentation/kitchen_display_screen.h"
#include "features/kitchen/presentation/kitchen_history_grid.h"
#include "features/kitchen/presentation/kitchen_history_model.h"
#include "features/kitchen/presentation/kitchen_items_view.h"
#include "features/restaurant/presentation/add_order_items_screen.h"
#include "features/sales/presentation/register/restaurant_table_picker_dialog.h"
#include "features/sales/providers/sales_repository_provider.h"
#include "l10n/app_localizations.h"
#include "restaurant_fixture.h"
#include "shared/busy_button.h"

namespace {

// Drives an order from the register to the kitchen display and back through the screens' own
// widgets, checking the database after the steps that write to it. The helpers here open the table
// picker, find a table in it and collect the kitchen's advance buttons. The long test needs its
// steps in order: each one builds on the sale, item states and stock left by the step before. The
// screens work asynchronously, so the tests poll for a state with pumpUntil before they read it.
// The second test covers only the wording of the notice in Arabic.
class RestaurantRoad : public RestaurantFixture {
protected:
    // Starts the checkout on the register and waits for the picker to show. The result can be null
    // when the wait fails, so callers assert it before use.
    RestaurantTablePickerDialog* pressSendToKitchen() {
        screen->startCheckout();
        RestaurantTablePickerDialog* picker = nullptr;
        EXPECT_TRUE(pumpUntil([&] {
            return (picker = screen->findChild<RestaurantTablePickerDialog*>()) != nullptr &&
                   picker->isVisible();
        }));
        return picker;
    }
    // Reads the name from the label's fullName property, so the result does not hang on how the
    // label displays it.
    static QStringList tileNames(RestaurantTablePickerDialog* picker) {
        QStringList names;
        for (QPushButton* tile : picker->tiles()) {
            names
                << tile->findChild<QLabel*>("restaurantTableName")->property("fullName").toString();
        }
        return names;
    }
    // Returns null when no tile carries the name.
    static QPushButton* tileNamed(RestaurantTablePickerDialog* picker, const QString& name) {
        for (QPushButton* tile : picker->tiles()) {
            if (tile->findChild<QLabel*>("restaurantTableName")->property("fullName") == name) {
                return tile;
            }
        }
        return nullptr;
    }
    static QList<BusyButton*> advanceButtons(KitchenItemsView* view) {
        return view->findChildren<BusyButton*>("kitchenAdvanceButton");
    }
};

}  // namespace

// Uses one sale throughout, so the early queries can do without a WHERE clause; a second sale in
// this database would make them ambiguous.
TEST_F(RestaurantRoad, AnOrderForTableOneGoesThroughTheKitchenGrowsAndIsPaid) {
    addBusiness({.name = "Harbour Grill", .blockOutOfStock = true});
    const QString soup = addProduct({.name = "Fish soup", .priceMinor = 850, .stock = 10});
    // The tea does not track stock, so the stock checks below concern the soup alone.
    addProduct({.name = "Mint tea", .priceMinor = 300, .tracksStock = false});
    // Ann signs in before the order is taken, because the sale and the kitchen card must both name
    // her.
    const StaffEntity ann = signInStaff("Ann", StaffRole::waiter);
    mount(1280, 800);
    tapCard("Fish soup");
    tapCard("Fish soup");
    tapCard("Mint tea");
    // Three taps make two lines: the second tap on the soup raises its quantity instead of adding
    // a line.
    ASSERT_EQ(cart().lines().size(), 2u);
    // The button says what it does here: the order goes to the kitchen, unpaid.
    auto* checkout = screen->findChild<QPushButton*>(QStringLiteral("cartCheckoutButton"));
    ASSERT_NE(checkout, nullptr);
    EXPECT_EQ(checkout->text(), "Send to kitchen");

    // Waiter: the table picker offers the default tables; Table 1 is chosen.
    RestaurantTablePickerDialog* picker = pressSendToKitchen();
    ASSERT_TRUE(picker);
    EXPECT_EQ(tileNames(picker), (QStringList{"Takeaway", "Table 1", "Table 2"}));
    screenshot(picker, "restaurant_table_picker.png");
    QTest::mouseClick(tileNamed(picker, "Table 1"), Qt::LeftButton);
    QString notice;
    ASSERT_TRUE(
        pumpUntil([&] { return (notice = noticeIn(screen.get())).contains("sent to kitchen"); }));
    const QString saleId = text("SELECT id FROM sales");
    const QString number = text("SELECT sale_number FROM sales");
    EXPECT_EQ(notice, "Order " + number + " sent to kitchen");
    EXPECT_TRUE(cart().isEmpty());
    EXPECT_EQ(text("SELECT order_status FROM sales"), "open");
    EXPECT_EQ(text("SELECT payment_status FROM sales"), "unpaid");
    EXPECT_EQ(text("SELECT table_name FROM sales"), "Table 1");
    EXPECT_EQ(scalar("SELECT table_number FROM sales"), 1);
    EXPECT_EQ(text("SELECT user_id FROM sales"), ann.id);
    // Items are counted per line, not per unit: two soups and one tea make two rows.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sale_items WHERE item_status = 'new'"), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sale_payment_splits"), 0);
    // Stock falls when the order is sent, not when it is paid: 10 - 2 = 8.
    EXPECT_EQ(scalar("SELECT stock_qty FROM products WHERE id = ?", {soup}), 8);

    // Kitchen: one order card for the sale; every press moves one item one step on.
    auto* kitchen = show(new KitchenDisplayScreen(*container), 1280, 800);
    KitchenItemsView* queue = kitchen->queueView();
    ASSERT_TRUE(pumpUntil([&] { return queue->cards().size() == 1; }));
    EXPECT_EQ(queue->cards()[0]->titleText(), "#" + number);
    EXPECT_TRUE(queue->cards()[0]->chipTexts().contains("Table 1"));
    EXPECT_TRUE(queue->cards()[0]->chipTexts().contains("Sent by Ann"));
    // The card shows its rows on screen, in the first of three columns at this width.
    const auto rowsShown = [&] {
        // The card is fetched again on every poll, since the queue rebuilds its cards after a
        // press and an older pointer could be dangling.
        if (queue->cards().size() != 1) return false;
        KitchenOrderCard* card = queue->cards()[0];
        const auto names = card->findChildren<QLabel*>("kitchenItemName");
        return card->isVisible() && card->height() > 100 && card->width() > 300 &&
               !names.isEmpty() &&
               std::all_of(names.begin(), names.end(), [](QLabel* l) { return l->isVisible(); });
    };
    EXPECT_TRUE(pumpUntil(rowsShown));
    EXPECT_EQ(queue->columnCount(), 3);
    screenshot(kitchen, "kitchen_display_1280x800.png");
    // Moves both items through one step before the next step begins, so the card always holds
    // items that are at most one step apart.
    for (const char* step : {"preparing", "ready", "completed"}) {
        for (int item = 0; item < 2; ++item) {
            QList<BusyButton*> buttons;
            // An item at "preparing" or "ready" keeps its button, so there are two and the loop
            // presses number item. A completed item loses its button: the count goes 2, then 1,
            // and the one left to press is always at index 0.
            ASSERT_TRUE(pumpUntil([&] {
                buttons = advanceButtons(queue);
                return buttons.size() == 2 - (QString(step) == "completed" ? item : 0) &&
                       buttons[0]->isEnabled();
            })) << step;
            // A second press while the first is on its way is ignored.
            BusyButton* press = buttons[QString(step) == "completed" ? 0 : item];
            press->click();
            press->click();
            // An empty set of busy items means the write has ended. Without this wait the next
            // round could press a button that is about to be replaced.
            ASSERT_TRUE(pumpUntil([&] { return kitchen->busyItemIds().isEmpty(); }));
            // The count must be exactly 1 after the first item and 2 after the second. If the
            // double press had moved an item two steps, it would be missing here. For "completed"
            // the count follows after the loops.
            if (QString(step) != "completed") {
                ASSERT_TRUE(pumpUntil([&] {
                    return scalar("SELECT COUNT(*) FROM sale_items WHERE item_status = ?",
                                  {QString(step)}) == item + 1;
                })) << step;
            }
        }
        // Rebuilt after each press, the card still shows its rows.
        if (QString(step) != "completed") {
            EXPECT_TRUE(pumpUntil(rowsShown)) << step;
        }
        if (QString(step) == "ready") screenshot(kitchen, "kitchen_display_ready.png");
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sale_items WHERE item_status = 'completed'"), 2);
    // With no item left to advance, the whole card leaves the queue and the sale turns up as a
    // single row in the history.
    ASSERT_TRUE(pumpUntil([&] { return queue->cards().isEmpty(); }));
    kitchen->tabBar()->setCurrentIndex(1);
    ASSERT_TRUE(pumpUntil([&] {
        KitchenHistoryGrid* history = kitchen->historyView()->paintedCards();
        return history->isVisible() && history->model()->rowCount() == 1;
    }));
    // The history only shows orders; it offers no button to move an item on.
    EXPECT_TRUE(advanceButtons(kitchen->historyView()).isEmpty());

    // More items: one more soup, sent to the kitchen as new.
    const BusinessEntity business = *container->read(effectiveBusinessProvider);
    // The add screen takes a full sale entity, so the sale is read afresh, with the state the
    // kitchen has left it in.
    auto sale = container->read(salesRepositoryProvider)->getSaleById(saleId);
    sale.waitForFinished();
    ASSERT_TRUE(sale.result().has_value());
    auto* add = show(new AddOrderItemsScreen(*container, business, *sale.result()), 1280, 800);
    // The products load after the screen is shown, so the soup's row can be looked up only once
    // both are there. It is found by id, which leaves the sort order free to change.
    ASSERT_TRUE(pumpUntil([&] { return add->productModel()->rowCount() == 2; }));
    const int soupRow = add_items_cards::rowOf(add, soup);
    ASSERT_GE(soupRow, 0);
    add_items_cards::click(add, soupRow, add_items_cards::Part::plus);
    EXPECT_EQ(add->selection().units(), 1);
    add->submitButton()->click();
    ASSERT_TRUE(pumpUntil([&] { return add->succeeded(); }));
    // The added soup becomes a third row although the order already has a soup line. That line is
    // completed, and only the new row has to go to the kitchen.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sale_items WHERE sale_id = ?", {saleId}), 3);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sale_items WHERE item_status = 'new'"), 1);
    EXPECT_EQ(scalar("SELECT stock_qty FROM products WHERE id = ?", {soup}), 7);
    // The kitchen screen is still open and gets the card back, as the order has an item to prepare
    // again.
    ASSERT_TRUE(pumpUntil([&] { return queue->cards().size() == 1; }));

    // Closed and paid through the sales repository.
    // Stored in minor units.
    const int64_t total = scalar("SELECT final_amount FROM sales WHERE id = ?", {saleId});
    // The repository takes major units, so the stored total is converted first. It is read from
    // the sale, not reckoned here, and one cash split covers all of it.
    auto close = container->read(salesRepositoryProvider)
                     ->closeOpenOrder(business.id, {{"Cash", fromMinorUnits(total)}}, saleId);
    close.waitForFinished();
    EXPECT_EQ(text("SELECT order_status FROM sales"), "closed");
    EXPECT_EQ(text("SELECT payment_status FROM sales"), "paid");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sale_payment_splits WHERE sale_id = ?", {saleId}), 1);
}

// In Arabic the order's Latin number is set off inside the kitchen notice as a left-to-right
// run, so it is not run into the words around it.
TEST_F(RestaurantRoad, InArabicTheSentOrdersNumberIsALeftToRightRunInItsNotice) {
    addBusiness({.name = "Harbour Grill"});
    addProduct({.name = "Mint tea", .priceMinor = 300, .tracksStock = false});
    signInStaff("Ann", StaffRole::waiter);
    mountInWindow(QLocale(QStringLiteral("ar")));
    tapCard("Mint tea");
    RestaurantTablePickerDialog* picker = pressSendToKitchen();
    ASSERT_TRUE(picker);
    // The tile is taken with front(), which is undefined on an empty list.
    ASSERT_FALSE(picker->tiles().isEmpty());
    QTest::mouseClick(picker->tiles().front(), Qt::LeftButton);
    QString notice;
    // The notice is looked for in the window, because this test mounts the register inside one to
    // give it the Arabic locale.
    ASSERT_TRUE(pumpUntil([&] { return !(notice = noticeIn(window.get())).isEmpty(); }));
    const QString number = text("SELECT sale_number FROM sales");
    const auto ar = lookupAppLocalizations(QLocale(QStringLiteral("ar")));
    // U+2066 opens a left-to-right isolate and U+2069 closes it. The expected text comes from the
    // Arabic translation itself, so rewording the sentence does not break the test but dropping
    // the marks does.
    EXPECT_EQ(notice, ar->orderSentToKitchen(QChar(0x2066) + number + QChar(0x2069)))
        << notice.toStdString();
}
