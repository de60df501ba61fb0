// The rules of the restaurant screens: the picker's height, the kitchen's columns, grouping
// and badge, the add-items selection, and the register's refusals.
#include <QAction>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

#include "add_items_cards.h"
#include "core/database/daos/sale_engine.h"
#include "core/utils/id_generator.h"
#include "features/kitchen/presentation/kitchen_display_layout.h"
#include "features/products/domain/catalogue_model.h"
#include "features/products/providers/products_stream_provider.h"
#include "features/restaurant/presentation/add_order_items_screen.h"
#include "features/restaurant/presentation/order_items_selection.h"
#include "features/restaurant/providers/kitchen_providers.h"
#include "features/sales/presentation/register/restaurant_table_picker_dialog.h"
#include "features/sales/providers/sales_repository_provider.h"
#include "features/tables/presentation/restaurant_tables_screen.h"
#include "features/tables/providers/restaurant_table_repository_provider.h"
#include "l10n/app_localizations_scope.h"
#include "restaurant_fixture.h"
#include "shared/busy_button.h"
#include "shared/confirm_dialog.h"
#include "shared/elided_lines_label.h"
#include "shared/kitchen_status_badge.h"
#include "shared/management_page.h"
#include "shared/product_image_tile.h"
#include "shell/app_shell.h"
#include "shell/role_based_shell.h"
#include "support/held_index_pool.h"
#include "support/ui/tab_chain.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme.h"

namespace {

// Builds a product in memory, with no row behind it. The name repeats the id, so a test that cares
// about the name, SKU or barcode sets them afterwards. By default the product tracks its stock and
// is not a service.
ProductEntity product(const QString& id, int64_t stock, bool tracks = true, bool service = false) {
    ProductEntity p;
    p.id = id;
    p.name = id;
    p.price = 2.5;
    p.stockQty = stock;
    p.tracksStock = tracks;
    p.isService = service;
    return p;
}

}  // namespace

TEST(RestaurantTablePicker, HeightCountsTwoTilesPerRowWithinOrderedBounds) {
    // An odd table still takes a whole row: one and two tables both need 126 + 248 = 374, three
    // need 2 × 126 + 248 = 500. No table gives 248, raised to the lower bound of 300. Four tables
    // want 500, which fits under 600 - 40 = 560 but is cut to 480 on a 520 screen.
    const std::vector<std::tuple<int, int, int>> cases = {
        // tables, screen height, dialog height
        {5, 1080, 620},  // 3 × 126 + 248 = 626, kept at 620
        {5, 330, 300},   // a screen lower than 340: the upper bound falls to 300
        {1, 1080, 374}, {2, 1080, 374}, {3, 1080, 500},
        {0, 1080, 300}, {4, 600, 500},  {4, 520, 480},  // screen less 40
    };
    for (const auto& [tables, screen, height] : cases) {
        EXPECT_EQ(restaurantTablePickerHeight(tables, screen), height) << tables << " " << screen;
    }
    // 460 is the first width with a third column, so the pair pins both sides of the step.
    EXPECT_EQ(restaurantTablePickerColumns(460), 3);
    EXPECT_EQ(restaurantTablePickerColumns(459), 2);
}

TEST(KitchenDisplayLayout, ColumnsFollowTheViewWidthAndItemsGroupBySale) {
    // Each step is tested at its first width and one pixel below it: three columns begin at 1100,
    // two at 700.
    for (const auto& [width, columns] :
         std::vector<std::pair<int, int>>{{1100, 3}, {1099, 2}, {700, 2}, {699, 1}}) {
        EXPECT_EQ(kitchenCardColumns(width), columns) << width;
    }
    // Three columns give up 32 once for the margins and 32 again for the two gaps between cards:
    // 1036 / 3 = 345 in whole numbers. A single column has no gap, so just the first 32 comes off
    // and 667 is left.
    EXPECT_EQ(kitchenCardWidth(1100), (1100 - 32 - 32) / 3);
    EXPECT_EQ(kitchenCardWidth(699), 699 - 32);
    auto item = [](const QString& id, const QString& sale) {
        KitchenOrderItem i;
        i.itemId = id;
        i.saleId = sale;
        return i;
    };
    // Groups stand in the order in which each sale first appears, and items keep their order
    // inside a group. Item 3 joins item 1 under sale "a" although sale "b" comes between them, so
    // four items make three groups.
    const auto groups =
        groupKitchenItemsBySale({item("1", "a"), item("2", "b"), item("3", "a"), item("4", "c")});
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0][0].itemId, "1");
    EXPECT_EQ(groups[0][1].itemId, "3");
    EXPECT_EQ(groups[1][0].saleId, "b");
    EXPECT_EQ(groups[2][0].saleId, "c");
}

TEST(KitchenStatusBadgeLook, EachStatusHasItsLabelAndColour) {
    const AppTheme theme = AppTheme::light();
    // New and Completed take their colour from the theme and follow it when it changes; Preparing
    // and Ready have fixed colours, written out here so that a change to either shows up.
    const std::vector<std::tuple<KitchenItemStatus, QString, QColor>> cases = {
        {KitchenItemStatus::newItem, "New", theme.colorScheme.primary},
        {KitchenItemStatus::preparing, "Preparing", QColor(0xF5, 0x7C, 0x00)},
        {KitchenItemStatus::ready, "Ready", QColor(0x2E, 0x7D, 0x32)},
        {KitchenItemStatus::completed, "Completed", theme.colorScheme.outline},
    };
    for (const auto& [status, label, color] : cases) {
        // The label and the colour are read from the badge itself, so it needs neither a window
        // nor a paint event.
        KitchenStatusBadge badge(theme, status, false);
        EXPECT_EQ(badge.labelText(), label);
        EXPECT_EQ(badge.look().color, color);
    }
}

TEST(OrderItemsSelectionRules, StockCapKeepsSelectionOrderAndLines) {
    // The constructor's flag turns the stock cap on; the second selection below is built with
    // false to show the same product without it.
    OrderItemsSelection capped(true);
    const ProductEntity soup = product("soup", 3);
    const ProductEntity tea = product("tea", 0, /*tracks=*/false);
    const ProductEntity none = product("none", 0);
    // Tracks stock and has none, just like "none" above, but is marked as a service. The pair
    // shows that the service flag alone lifts the cap.
    const ProductEntity service = product("service", 0, true, true);
    // Three units use up the soup's stock of 3 exactly: a step is allowed as long as the quantity
    // it leads to is not above the stock.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(capped.change(soup, +1), OrderItemsSelection::Change::changed);
    }
    // A refused step must leave the quantity at 3. It also reports refusedByStock rather than
    // unchanged, so a caller can tell a full stock from a step that had nothing to do.
    EXPECT_EQ(capped.change(soup, +1), OrderItemsSelection::Change::refusedByStock);
    EXPECT_EQ(capped.quantityOf("soup"), 3);
    EXPECT_FALSE(capped.canTakeOneMore(soup));
    EXPECT_EQ(capped.change(none, +1), OrderItemsSelection::Change::refusedByStock);
    EXPECT_EQ(capped.change(service, +1), OrderItemsSelection::Change::changed);
    EXPECT_EQ(capped.change(tea, +1), OrderItemsSelection::Change::changed);
    // Going from one to zero takes tea out of the selection; a further step down finds nothing to
    // take and reports unchanged, so a quantity never goes below zero here.
    EXPECT_EQ(capped.change(tea, -1), OrderItemsSelection::Change::changed);
    EXPECT_EQ(capped.change(tea, -1), OrderItemsSelection::Change::unchanged);
    EXPECT_EQ(capped.change(tea, +1), OrderItemsSelection::Change::changed);
    // Tea left and came back: it is now last. A product gone from the list is left out.
    const auto lines = capped.lines({tea, soup});
    // The products were passed as tea, soup and come back as soup, tea: the order comes from the
    // selection, not from the list. The service is selected too, but it is missing from the list
    // passed in, so it gets no line.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].productId, "soup");
    EXPECT_EQ(lines[0].quantity, 3);
    EXPECT_EQ(lines[1].productId, "tea");
    // Units count everything selected, with or without a line above: 3 soups, 1 service and 1 tea
    // make 5.
    EXPECT_EQ(capped.units(), 5);

    // With the cap off the same soup, with a stock of 3, goes to five.
    OrderItemsSelection open(false);
    for (int i = 0; i < 5; ++i) open.change(soup, +1);
    EXPECT_EQ(open.quantityOf("soup"), 5);
}

TEST(OrderItemsSelectionRules, SearchAndBarcodeMatching) {
    ProductEntity a = product("a", 1);
    a.name = "Fish Soup";
    a.sku = "FS-1";
    // The spaces around the code are deliberate: the lookup of "4006" below succeeds just when the
    // stored barcode is compared without them.
    a.barcode = " 4006 ";
    ProductEntity b = product("b", 1);
    b.name = "Tea";
    b.barcode = "777";
    ProductEntity c = product("c", 1);
    c.name = "Coffee";
    c.barcode = "777";
    CatalogueModel all(CatalogueRules::forOrderItems());
    all.setProducts(ProductList({a, b, c}));
    // A barcode lookup answers with a product when exactly one has that code. A code shared by two
    // gives nothing, since choosing either could add the wrong product.
    EXPECT_EQ(all.uniqueBarcode("4006")->id, "a");
    EXPECT_FALSE(all.uniqueBarcode("400"));  // only a whole code
    EXPECT_FALSE(all.uniqueBarcode("777"));  // shared by two
    // The search text is trimmed and compared without regard to case, and a part of the SKU is
    // enough: " fs-" finds "FS-1".
    all.setSearchText(" fs-");
    EXPECT_EQ(all.visibleRows().size(), 1u);
    all.setSearchText("400");
    EXPECT_TRUE(all.visibleRows().empty()) << "barcodes take no part in the search";
    // The steps lie at 1050, 820 and 560; the widths 1049 and 559 check that one pixel less
    // already loses a column.
    for (const auto& [width, columns] :
         std::vector<std::pair<int, int>>{{1050, 5}, {1049, 4}, {820, 4}, {560, 3}, {559, 2}}) {
        EXPECT_EQ(orderProductGridColumns(width), columns) << width;
    }
}

// Holds the set-ups that more than one of the restaurant tests share, on top of the fixture that
// supplies the container, the database and the mounted register.
class RestaurantScreens : public RestaurantFixture {
protected:
    // Dishes "Dish 0".. with ids "p0".. and barcodes "9000000"..
    void addDishes(int count) {
        run([this, count](DbSession& s) {
            // One transaction round the whole loop: without it each insert would commit by itself,
            // which is slow for the thousands of rows some tests ask for.
            s.transaction([&] {
                for (int i = 0; i < count; ++i) {
                    // The number is padded with zeros to six digits after the leading 9, so every
                    // barcode has seven digits and none is the beginning of another. For i = 1234
                    // the row is "p1234", "Dish 1234", "9001234".
                    s.execute(
                        QStringLiteral("INSERT INTO products (id, business_id, name, "
                                       "price, stock_qty, barcode, created_at, "
                                       "updated_at) VALUES (?, ?, ?, 100, 10, ?, "
                                       "1700000000, 1700000000)"),
                        {QStringLiteral("p%1").arg(i), business, QStringLiteral("Dish %1").arg(i),
                         QStringLiteral("9%1").arg(i, 6, 10, QLatin1Char('0'))});
                }
            });
        });
    }
    // The tables screen of a new business, with the dialog that adds a table open on it.
    TableNameDialog* openAddTableDialog(RestaurantTablesScreen*& tables) {
        // Hands back two things: the dialog as the result, the screen through the reference. A
        // caller still has to check the dialog, which is null if none was found in time.
        addBusiness();
        tables = show(new RestaurantTablesScreen(*container), 1280, 800);
        // The three default tables must be on the screen before one is added, or a later count
        // could not tell them from the new one. GoogleTest's ASSERT macros need a function that
        // returns void, hence EXPECT in this helper.
        EXPECT_TRUE(pumpUntil([&] { return tables->tiles().size() == 3; }));
        tables->_addTable(business);
        // Waits for a dialog that is visible, not just created, because the callers type into it
        // and compare the places of its buttons.
        TableNameDialog* dialog = nullptr;
        EXPECT_TRUE(pumpUntil([&] {
            return (dialog = tables->findChild<TableNameDialog*>()) && dialog->isVisible();
        }));
        return dialog;
    }
};

TEST_F(RestaurantScreens, TheFlavourComesOnTopOfTheRegistersOverrides) {
    // The restaurant flavour changes the configuration, while the store and the database read back
    // are still the fixture's own. A test that writes to `db` therefore sees the same data as the
    // screens.
    EXPECT_TRUE(container->read(appConfigProvider).isRestaurant());
    EXPECT_EQ(container->read(preferencesStoreProvider), store);
    EXPECT_EQ(container->read(databaseProvider), db);
}

TEST_F(RestaurantScreens, AStockRefusalLeavesTheCartAsItWasAndStoresNothing) {
    addBusiness({.blockOutOfStock = true});
    addProduct({.name = "Fish soup", .stock = 2});
    mount();
    // Two taps on one card make a single line with quantity 2, which is the state that has to
    // survive the refusal.
    tapCard("Fish soup");
    tapCard("Fish soup");
    // The stock drops while the soup waits in the cart.
    exec("UPDATE products SET stock_qty = 1");
    // Checkout in the restaurant flavour asks for a table first, so the stock is not questioned
    // until one has been chosen.
    screen->startCheckout();
    RestaurantTablePickerDialog* picker = nullptr;
    ASSERT_TRUE(
        pumpUntil([&] { return (picker = screen->findChild<RestaurantTablePickerDialog*>()); }));
    // Choosing a table sends the order: two soups are asked for and one is left, so the sale is
    // refused.
    picker->tiles()[1]->click();
    ASSERT_TRUE(pumpUntil([&] { return noticeIn(screen.get()).startsWith("Not enough stock"); }));
    // The cart is checked for both its line and its quantity, since neither emptying it nor
    // cutting it down to the remaining stock is wanted. No row in sales shows that the refused
    // order left nothing behind.
    EXPECT_EQ(cart().lines().size(), 1u);
    EXPECT_EQ(cart().lines()[0].quantity, 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sales"), 0);
}

TEST_F(RestaurantScreens, NoActiveTableWarnsAndOpensNoPicker) {
    addBusiness();
    addProduct({.name = "Tea"});
    mount();
    tapCard("Tea");
    // The defaults are stored first and waited for. If the update below ran before them it would
    // touch no row, and there would be no inactive table to test with.
    await(container->read(restaurantTableRepositoryProvider)->ensureDefaults(business));
    exec("UPDATE restaurant_tables SET is_active = 0");
    screen->startCheckout();
    // The notice marks the point at which checkout has made up its mind. Looking for the picker
    // any earlier would find none whether or not one was still to come.
    ASSERT_TRUE(pumpUntil([&] { return noticeIn(screen.get()).startsWith("Add a table"); }));
    EXPECT_FALSE(screen->findChild<RestaurantTablePickerDialog*>());
    EXPECT_EQ(cart().lines().size(), 1u);
}

TEST_F(RestaurantScreens, TablesGetDefaultsNumbersAreNeverReusedAndRenameAndRemoveWork) {
    addBusiness();
    auto* tables = show(new RestaurantTablesScreen(*container), 1280, 800);
    // Reads the tiles afresh at each call, because adding, renaming and removing change the list.
    // Name and number are joined so that one comparison covers both.
    auto names = [&] {
        QStringList out;
        for (RestaurantTableTile* tile : tables->tiles()) {
            out << tile->nameText() + " " + tile->numberText();
        }
        return out;
    };
    ASSERT_TRUE(pumpUntil([&] { return tables->tiles().size() == 3; }));
    EXPECT_EQ(names(), (QStringList{"Takeaway #0", "Table 1 #1", "Table 2 #2"}));
    EXPECT_EQ(tables->tileColumns(), 2);
    EXPECT_EQ(tables->summaryCount()->text(), "3 Tables");
    screenshot(tables, "restaurant_tables_1280x800.png");

    // Removing Table 2 first does not free its number.
    tables->_removeTable(tables->tiles()[2]->table());
    QDialog* confirm = nullptr;
    // The removal waits for a confirmation; the table is still there until the accept button is
    // clicked.
    ASSERT_TRUE(
        pumpUntil([&] { return (confirm = tables->findChild<QDialog*>("confirmDialog")); }));
    confirm->findChild<QPushButton*>("confirmAcceptButton")->click();
    ASSERT_TRUE(pumpUntil([&] { return tables->tiles().size() == 2; }));

    tables->_addTable(business);
    TableNameDialog* dialog = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (dialog = tables->findChild<TableNameDialog*>()); }));
    // Spaces alone count as blank, so the click on the confirm button must neither close the
    // dialog nor store a table.
    dialog->field()->setText("   ");
    dialog->confirmButton()->click();
    EXPECT_TRUE(dialog->isVisible());  // a blank name never leaves
    dialog->field()->setText("  patio  ");
    dialog->confirmButton()->click();
    // The new table gets number 3 although number 2 is no longer on the screen. Its name loses the
    // spaces round it but keeps its small first letter.
    ASSERT_TRUE(pumpUntil([&] { return tables->tiles().size() == 3; }));
    EXPECT_EQ(names().last(), "patio #3") << "the name is stored as typed";

    tables->_renameTable(tables->tiles()[2]->table());
    // The earlier dialog may still be a child of the screen after it has closed, so finding one is
    // not enough; the wait ends at a visible one.
    ASSERT_TRUE(pumpUntil(
        [&] { return (dialog = tables->findChild<TableNameDialog*>()) && dialog->isVisible(); }));
    dialog->field()->setText("Terrace");
    // Return in the field has to confirm just as the button does, so this path is taken here
    // instead of a click.
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return names().last() == "Terrace #3"; }));
    // Removing a table hides it and keeps its row: three defaults and one added make four rows,
    // while the screen shows three tiles.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM restaurant_tables"), 4);
}

TEST_F(RestaurantScreens, TablesTakeTheirColumnsFromTheWidthAfterEachResize) {
    addBusiness();
    auto* tables = show(new RestaurantTablesScreen(*container), 800, 800);
    ASSERT_TRUE(pumpUntil([&] { return tables->tiles().size() == 3; }));
    // Window width, columns: the table area is at least 760 wide from a 1150 window.
    for (const auto& [width, columns] :
         std::vector<std::pair<int, int>>{{1150, 2}, {800, 1}, {1280, 2}, {899, 1}, {1150, 2}}) {
        SCOPED_TRACE(width);
        // The same screen goes up and down through the widths and ends at 1150, where it began, so
        // a column count left over from the previous width would be noticed.
        tables->resize(width, 800);
        ASSERT_TRUE(pumpUntil([&] { return tables->tileColumns() == columns; }));
        // The count is read again after the pending events: the wait above ends at the first
        // match, and a late layout pass could still change it.
        QCoreApplication::processEvents();
        EXPECT_EQ(tables->tileColumns(), columns);
        const QList<RestaurantTableTile*> tiles = tables->tiles();
        // The number of columns is also checked in the geometry: the first two tiles share a line
        // exactly when there are two columns.
        EXPECT_EQ(tiles[0]->y() == tiles[1]->y(), columns == 2);
    }
}

TEST_F(RestaurantScreens, TablesMirrorRightToLeftAndShowTheTableIconInTheBar) {
    addBusiness();
    auto* tables = show(new RestaurantTablesScreen(*container), 1280, 800);
    ASSERT_TRUE(pumpUntil([&] { return tables->tiles().size() == 3; }));
    EXPECT_TRUE(tables->titleIcon()->isVisibleTo(tables));
    // The icon and the title may have different parents, so both positions are mapped to the
    // screen before they are compared.
    const QPoint icon = tables->titleIcon()->mapTo(tables, QPoint(0, 0));
    const QLabel* title = tables->page()->findChild<QLabel*>("pageTitle");
    EXPECT_LT(icon.x(), title->mapTo(tables, QPoint(0, 0)).x()) << "the icon leads the title";

    // Both directions are set on the same living screen, so the tiles have to mirror themselves
    // after they were built, not just when they are created.
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(int(direction));
        tables->setLayoutDirection(direction);
        QCoreApplication::processEvents();
        const bool rtl = direction == Qt::RightToLeft;
        RestaurantTableTile* tile = tables->tiles()[1];
        auto* square = tile->findChild<QLabel*>("restaurantTableSquare");
        for (const char* name : {"restaurantTableTileName", "restaurantTableTileNumber"}) {
            auto* label = tile->findChild<QLabel*>(name);
            ASSERT_TRUE(label) << name;
            // A Latin name in a right-to-left window still starts at the right.
            EXPECT_EQ(label->alignment() & (Qt::AlignHorizontal_Mask | Qt::AlignAbsolute),
                      (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute)
                << name;
            // The square leads: it stands left of the texts in a left-to-right layout and right of
            // them when mirrored, so the comparison has the value of rtl in both rounds.
            EXPECT_EQ(square->x() > label->x(), rtl) << name;
        }
        // The first table stands at the start side of its line.
        EXPECT_EQ(tables->tiles()[0]->x() > tables->tiles()[1]->x(), rtl);
    }

    // The loop ended in the right-to-left direction, so the narrow bar is checked in that layout.
    tables->resize(590, 800);
    QCoreApplication::processEvents();
    EXPECT_FALSE(tables->titleIcon()->isVisibleTo(tables))
        << "a narrow window shows the title alone";
}

// The table name dialog ends in the app's action row: Cancel outlined and first, the main
// action filled and last.
TEST_F(RestaurantScreens, TheTableNameDialogEndsInTheSharedActionRow) {
    RestaurantTablesScreen* tables = nullptr;
    TableNameDialog* dialog = openAddTableDialog(tables);
    ASSERT_TRUE(dialog);
    // The look is checked through the style property the buttons carry, not by their pixels, so
    // the test does not depend on the theme's colours.
    EXPECT_EQ(dialog->cancelButton()->property(kAppVariantProperty).toString(), "outlined");
    EXPECT_EQ(dialog->confirmButton()->property(kAppVariantProperty).toString(), "filled");
    EXPECT_LT(dialog->cancelButton()->x(), dialog->confirmButton()->x());
    // Closes the dialog without a name, so the test adds no table.
    dialog->reject();
}

TEST_F(RestaurantScreens, ATapBesideTheTableNameDialogClosesItAndAddsNothing) {
    RestaurantTablesScreen* tables = nullptr;
    TableNameDialog* dialog = openAddTableDialog(tables);
    ASSERT_TRUE(dialog);
    // Typed in lower case, kept in lower case.
    QTest::keyClicks(dialog->field(), "table 9");
    EXPECT_EQ(dialog->field()->text(), "table 9");
    // The area round the dialog is a widget of its own, found by its object name; the click goes
    // to a point near its corner, in its own coordinates.
    QWidget* cover = tables->findChild<QWidget*>(QStringLiteral("dialogOutsideCover"));
    ASSERT_TRUE(cover);
    QTest::mouseClick(cover, Qt::LeftButton, {}, QPoint(5, 5));
    // A closed dialog may be deleted or merely hidden, and either one counts as closed.
    ASSERT_TRUE(pumpUntil([&] {
        auto* open = tables->findChild<TableNameDialog*>();
        return !open || !open->isVisible();
    }));
    // Gives work still waiting in the event loop a turn, so that a table added by mistake could
    // show before the tiles are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(tables->tiles().size(), 3);
    // Three rows are the defaults alone: the text typed into the dialog was dropped.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM restaurant_tables"), 3);
}

TEST_F(RestaurantScreens, AddItemsSubmitsInSelectionOrderAndKeepsTheSelectionOnRefusal) {
    addBusiness({.blockOutOfStock = true});
    // The order's first soup takes one off: three are left.
    const QString soup = addProduct({.name = "Fish soup", .stock = 4, .barcode = "4006"});
    const QString tea = addProduct({.name = "Mint tea", .tracksStock = false});
    // The order that items are added to has to exist with a line of its own, so it is made by the
    // sale engine directly. That sale takes one soup, which brings the stock from 4 to 3.
    const QString orderId = run([this, soup](DbSession& s) {
        return SaleEngine(s, db->preferences())
            .completeSale({.businessId = business,
                           .lines = {{soup, 1, 1.0}},
                           .itemStatus = KitchenItemStatus::newItem,
                           .orderStatus = "open"});
    });
    mount();
    const BusinessEntity entity = *container->read(effectiveBusinessProvider);
    SaleEntity sale;
    sale.id = orderId;
    sale.saleNumber = "TM-T1-00001";
    auto* add = show(new AddOrderItemsScreen(*container, entity, sale), 899, 800);
    ASSERT_TRUE(pumpUntil([&] { return add->productModel()->rowCount() == 2; }));
    // At this width the selection panel gives way to the bottom bar, so exactly one of them shows.
    // The submit button starts disabled because nothing is selected.
    EXPECT_FALSE(add->selectionPanel()->isVisible());
    EXPECT_TRUE(add->bottomBar()->isVisible());
    EXPECT_FALSE(add->submitButton()->isEnabled());
    add_items_cards::click(add, 1, add_items_cards::Part::plus);  // tea first
    EXPECT_EQ(add->selection().quantityOf(tea), 1);
    // The barcode reader types the soup's code: one unit each time, the field cleared.
    auto scan = [&] {
        // Setting the text at once stands for a fast reader. The field is emptied when the code
        // has been taken, so waiting for that keeps two scans from running into each other.
        add->searchField()->setText("4006");
        EXPECT_TRUE(pumpUntil([&] { return add->searchField()->text().isEmpty(); }));
    };
    for (int i = 0; i < 3; ++i) scan();
    EXPECT_EQ(add->selection().quantityOf(soup), 3);
    scan();  // a fourth unit is more than the stock
    // The notice may appear on the add-items screen or on the register under it, so the texts of
    // both are joined before the search. The 3 in it is the stock after the order's first soup.
    ASSERT_TRUE(pumpUntil([&] {
        return (noticeIn(add) + noticeIn(screen.get()))
            .contains("Maximum quantity is available stock (3).");
    }));
    EXPECT_EQ(add->selection().quantityOf(soup), 3);
    EXPECT_TRUE(add->searchField()->text().isEmpty());
    // The stock falls under the selection: the engine refuses, the selection stays.
    exec("UPDATE products SET stock_qty = 1 WHERE id = ?", {soup});
    add->submitButton()->click();
    // The end of submitting says nothing about the outcome, so success is checked separately. The
    // engine looks at the stock again and finds 1 for the 3 soups selected.
    ASSERT_TRUE(pumpUntil([&] { return !add->isSubmitting(); }));
    EXPECT_FALSE(add->succeeded());
    // One tea and three soups are still selected, so the waiter can try again without choosing
    // anew.
    EXPECT_EQ(add->selection().units(), 4);
    // With enough stock the same selection goes through unchanged, which shows that the refusal
    // left the screen usable.
    exec("UPDATE products SET stock_qty = 10 WHERE id = ?", {soup});
    add->submitButton()->click();
    ASSERT_TRUE(pumpUntil([&] { return add->succeeded(); }));
    // Selection order: tea, then soup, after the order's first line.
    const auto products = run([orderId](DbSession& s) {
        QStringList out;
        // The row id grows with each insert, so sorting by it gives the order in which the lines
        // were written.
        for (const ResultRow& row : s.select(
                 "SELECT product_id FROM sale_items WHERE sale_id = ? ORDER BY rowid", {orderId})) {
            out << std::get<QString>(*row.find("product_id"));
        }
        return out;
    });
    // Soup appears twice: once from the original order and once from this submission, which gets a
    // line of its own instead of raising the first one's quantity.
    EXPECT_EQ(products, (QStringList{soup, tea, soup}));
}

// A reader's burst (the digits and what follows, with no turn of the event loop between the
// keys) adds one unit whether or not the index is in, and what is typed after the barcode
// stays in the field.
TEST_F(RestaurantScreens, AddItemsTakesOneUnitPerScanAndKeepsWhatFollowsIt) {
    addBusiness();
    constexpr int kProducts = 3000;
    addDishes(kProducts);
    mount();
    const BusinessEntity entity = *container->read(effectiveBusinessProvider);
    SaleEntity sale;
    // No sale with this id is stored. The screen needs it for its title and for submitting, and
    // this test does neither check.
    sale.id = generateUuid();
    sale.saleNumber = "TM-T1-00001";
    // What a reader may send after the digits; std::nullopt stands for one that sends nothing
    // more. With the two states of the index this makes six rounds.
    const std::pair<const char*, std::optional<Qt::Key>> endings[] = {
        {"Enter", Qt::Key_Return}, {"Tab", Qt::Key_Tab}, {"nothing", std::nullopt}};
    for (const bool indexIn : {false, true}) {
        for (const auto& [name, key] : endings) {
            SCOPED_TRACE(std::string(name) + (indexIn ? ", index in" : ", index not in"));
            std::optional<HeldIndexPool> held;
            // The hold has to be in place before the screen is built, or the index could be
            // finished before the first key.
            if (!indexIn) held.emplace();
            auto* add = show(new AddOrderItemsScreen(*container, entity, sale), 1280, 800);
            if (indexIn) {
                ASSERT_TRUE(pumpUntil([&] { return add->catalogue()->isComplete(); }));
            } else {
                ASSERT_TRUE(pumpUntil([&] { return add->catalogue()->hasProducts(); }));
                // Guards the set-up: if the index were already complete here, the round would pass
                // without testing the late index at all.
                ASSERT_FALSE(add->catalogue()->isComplete());
            }
            add->searchField()->setFocus();
            // These digits belong to the product with i = 1234. The keys are delivered to the
            // field without a wait between them, as from a real reader.
            QTest::keyClicks(add->searchField(), QStringLiteral("9001234"));
            if (key) QTest::keyClick(add->searchField(), *key);
            // Stands for someone who types on at once. The keys are sent to the field itself, so
            // they reach it even after a Tab.
            QTest::keyClicks(add->searchField(), QStringLiteral("Dish 7"));
            // Released after the last key, so the barcode has to be picked out of a text that
            // already holds more than the code.
            if (held) held->release();
            ASSERT_TRUE(pumpUntil([&] {
                return add->catalogue()->isComplete() &&
                       add->searchField()->text() == QStringLiteral("Dish 7");
            })) << add->searchField()->text().toStdString();
            // Both checks are needed: the first finds the right product, the second shows that no
            // other product and no second unit came with it.
            EXPECT_EQ(add->selection().quantityOf(QStringLiteral("p1234")), 1);
            EXPECT_EQ(add->selection().units(), 1);
            // The page leaves the fixture's list before it is deleted, so that nothing there
            // refers to a deleted page and the next round starts with a screen of its own.
            pages.pop_back();
            delete add;
        }
    }
}

// A real catalogue's size costs add items no widget per product: its grid paints the cards
// in sight, and a search narrows the same grid.
TEST_F(RestaurantScreens, AddItemsOverThousandsOfProductsBuildsNoWidgetPerProduct) {
    addBusiness();
    constexpr int kProducts = 3000;
    // Like addDishes but without barcodes, which this test does not use.
    run([this](DbSession& s) {
        s.transaction([&] {
            for (int i = 0; i < kProducts; ++i) {
                s.execute(
                    QStringLiteral("INSERT INTO products (id, business_id, name, price, "
                                   "stock_qty, created_at, updated_at) VALUES "
                                   "(?, ?, ?, 100, 10, 1700000000, 1700000000)"),
                    {QStringLiteral("p%1").arg(i), business, QStringLiteral("Dish %1").arg(i)});
            }
        });
    });
    mount();
    SaleEntity sale;
    sale.id = generateUuid();
    sale.saleNumber = "TM-T1-00001";
    auto* add =
        show(new AddOrderItemsScreen(*container, *container->read(effectiveBusinessProvider), sale),
             1280, 800);
    ASSERT_TRUE(pumpUntil([&] {
        return add->catalogue()->isComplete() && add->productModel()->rowCount() == kProducts;
    }));
    // Counts the child widgets at every depth, so one widget per product would push the number
    // past 3000; the limit of 200 leaves room for the rest of the page.
    const auto widgets = [&] { return add->findChildren<QWidget*>().size(); };
    EXPECT_LT(widgets(), 200);
    add->searchField()->setText(QStringLiteral("dish 29"));
    // The count is read with no wait: once the catalogue is complete, the search narrows the grid
    // within setText itself.
    EXPECT_EQ(add->productModel()->rowCount(), 111);  // 29, 290-299, 2900-2999
    EXPECT_LT(widgets(), 200);
    // The first match is the exact "Dish 29", ahead of the longer names, and a click on the card
    // as a whole adds one unit.
    add_items_cards::click(add, 0, add_items_cards::Part::card);
    EXPECT_EQ(add->selection().quantityOf(QStringLiteral("p29")), 1);
}

// Opened before anything holds the business's products, add items shows the first page of
// cards while the whole list is read, then every product; a barcode further down the list
// and the quantities work as on a screen opened over the whole list.
TEST_F(RestaurantScreens, AddItemsShowsTheFirstCardsBeforeTheWholeList) {
    addBusiness();
    constexpr int kProducts = 200;
    addDishes(kProducts);
    // Built by hand, and the register is not mounted, because either way of getting there through
    // the app could load the products that this test needs to be absent.
    BusinessEntity entity;
    entity.id = business;
    entity.currency = QStringLiteral("USD");
    SaleEntity sale;
    sale.id = generateUuid();
    sale.saleNumber = "TM-T1-00001";
    auto* add = show(new AddOrderItemsScreen(*container, entity, sale), 1280, 800);
    // A snapshot taken at each change of the catalogue. The first stage passes quickly, so it has
    // to be recorded as it happens rather than looked for afterwards.
    struct Seen {
        int cards;
        bool gridShown;
        bool wholeListIn;
    };
    std::vector<Seen> seen;
    QObject::connect(add->catalogue(), &CatalogueModel::changed, add, [&] {
        seen.push_back({add->productModel()->rowCount(), add->productGrid()->isVisible(),
                        container->read(productsForBusinessProvider(business)).hasValue()});
    });
    ASSERT_TRUE(pumpUntil([&] {
        return add->catalogue()->isComplete() && add->productModel()->rowCount() == kProducts;
    }));
    ASSERT_FALSE(seen.empty());
    // The first change must bring a full page, in a grid already shown, while the provider of the
    // whole list has no value yet.
    EXPECT_EQ(seen.front().cards, int(CatalogueModel::kFirstPage));
    EXPECT_TRUE(seen.front().gridShown);
    EXPECT_FALSE(seen.front().wholeListIn);

    add->searchField()->setFocus();
    // i = 150 padded to six digits gives this code; its product is looked up after the whole list
    // has come in.
    QTest::keyClicks(add->searchField(), QStringLiteral("9000150"));
    QTest::keyClick(add->searchField(), Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return add->searchField()->text().isEmpty(); }));
    EXPECT_EQ(add->selection().quantityOf(QStringLiteral("p150")), 1);
    // Goes straight to the quantity step for the first product, a different one from the product
    // scanned, so the total becomes 1 + 1 = 2.
    add->_changeQuantity(add->productModel()->productAt(0), +1);
    EXPECT_EQ(add->selection().units(), 2);
    EXPECT_TRUE(add->submitButton()->isEnabled());
}

// A sale on the register takes stock while add items is open: the sold product's "+" follows
// its new stock at once.
TEST_F(RestaurantScreens, AddItemsStepsFollowASaleElsewhere) {
    addBusiness({.blockOutOfStock = true});
    // Two of three are selected below, which leaves room for one more until the sale takes two
    // away.
    const QString soup = addProduct({.name = "Fish soup", .stock = 3});
    mount();
    SaleEntity sale;
    sale.id = generateUuid();
    sale.saleNumber = "TM-T1-00001";
    auto* add =
        show(new AddOrderItemsScreen(*container, *container->read(effectiveBusinessProvider), sale),
             1280, 800);
    ASSERT_TRUE(pumpUntil([&] { return add->productModel()->rowCount() == 1; }));
    add_items_cards::click(add, 0, add_items_cards::Part::plus);
    add_items_cards::click(add, 0, add_items_cards::Part::plus);
    ASSERT_EQ(add->selection().quantityOf(soup), 2);
    // Reads the role that the card's "+" depends on, for the single product in the grid.
    const auto canAdd = [&] {
        return add->productModel()
            ->data(add->productModel()->index(0), ProductGridModel::CanAddRole)
            .toBool();
    };
    EXPECT_TRUE(canAdd());
    // The sale goes through the repository of the register, not through this screen, and takes two
    // of the three soups. The payment of 2.0 covers two at 1.0.
    auto sold = container->read(salesRepositoryProvider)
                    ->completeSale({.businessId = business,
                                    .lines = {{soup, QStringLiteral("Fish soup"), 1.0, 2}},
                                    .payments = {{QStringLiteral("Cash"), 2.0}},
                                    .enforceStock = true});
    // Blocks until the sale is stored. The screen hears of it through the event loop, so the wait
    // that follows is needed as well.
    sold.waitForFinished();
    ASSERT_TRUE(pumpUntil([&] { return !canAdd(); }));
    // The selection of 2 now exceeds the stock of 1. It is not cut down; the step up is what gets
    // refused.
    add_items_cards::click(add, 0, add_items_cards::Part::plus);
    EXPECT_EQ(add->selection().quantityOf(soup), 2) << "the stock is 1 now";
}

TEST_F(RestaurantScreens, TheKitchenDestinationsBadgeCountsTheOrdersInTheQueue) {
    addBusiness();
    const QString soup = addProduct({.name = "Fish soup", .stock = 40});
    // Each order has a single line of two units, so a badge counting units would show 4 where
    // orders give 2.
    const auto order = [&] {
        return run([this, soup](DbSession& s) {
            return SaleEngine(s, db->preferences())
                .completeSale({.businessId = business,
                               .lines = {{soup, 2, 1.0}},
                               .itemStatus = KitchenItemStatus::newItem,
                               .orderStatus = "open"});
        });
    };
    const QString first = order();
    order();
    signInStaff("Kim", StaffRole::kitchen);
    auto* shell = show(new RoleBasedShell(*container), 1280, 800);
    // Gives -1 while the shell is not ready or has any number of destinations but one, so the
    // waits below go on instead of reading past the list.
    const auto badge = [shell] {
        return shell->shell() && shell->shell()->destinations().size() == 1
                   ? shell->shell()->destinations()[0].badgeCount
                   : -1;
    };
    // Two orders of one item each, then one once the first order's item is done.
    ASSERT_TRUE(pumpUntil([&] { return badge() == 2; })) << badge();
    exec("UPDATE sale_items SET item_status = 'completed' WHERE sale_id = ?", {first});
    // The row was changed by plain SQL, past the app's own code, so the queue has to be told to
    // read again.
    container->invalidate(kitchenQueueProvider(business));
    EXPECT_TRUE(pumpUntil([&] { return badge() == 1; })) << badge();
}

namespace {

// The product grid of the add-items page is laid out in the width it has after a resize,
// mirrored in a right-to-left layout; its cards show the product's image and a "-" that
// cannot step is drawn on a faint ground, not a solid block.
class AddItemsGrid : public RestaurantFixture {
protected:
    // `lastName` names the last product, "Couscous" unless a test needs another.
    AddOrderItemsScreen* open(int width, const QString& lastName = QStringLiteral("Couscous")) {
        addBusiness({});
        const QString drinks = addCategory(QStringLiteral("Drinks"));
        // Seven products in all, the last one chosen by the caller; the wait at the end of this
        // method relies on that number.
        for (const QString& name :
             {QStringLiteral("Fish soup"), QStringLiteral("Mint tea"),
              QStringLiteral("Lamb tagine"), QStringLiteral("Bread"), QStringLiteral("Olives"),
              QStringLiteral("Orange juice"), lastName}) {
            // The match is on lower-case text, so "Mint tea" and "Orange juice" go to Drinks and
            // the rest have no category. A last name containing either word would join them.
            const bool drink =
                name.contains(QStringLiteral("tea")) || name.contains(QStringLiteral("juice"));
            // Without stock tracking no product is held back by its stock, so a step that is
            // disabled is so because nothing is selected.
            addProduct({.name = name,
                        .categoryId = drink ? std::optional<QString>(drinks) : std::nullopt,
                        .tracksStock = false});
        }
        exec("UPDATE products SET image = ? WHERE name = 'Bread'",
             {QString::fromLatin1(kRemoteImage)});
        mount();
        SaleEntity sale;
        sale.id = generateUuid();
        sale.saleNumber = "TM-T1-00001";
        auto* add = show(
            new AddOrderItemsScreen(*container, *container->read(effectiveBusinessProvider), sale),
            width, 800);
        EXPECT_TRUE(pumpUntil([&] { return add->productModel()->rowCount() == 7; }));
        return add;
    }
    // The smallest rectangle round all the cards; its right edge tells whether any card sticks out
    // of the grid.
    static QRectF placed(AddOrderItemsScreen* add) {
        QRectF all;
        for (const QRectF& card : add_items_cards::cardRects(add)) all |= card;
        return all;
    }
    // Gives -1 for a name that is not shown, so a test checks the row before using it.
    static int rowNamed(AddOrderItemsScreen* add, const QString& name) {
        return int(add->shownNames().indexOf(name));
    }
    // What the grid shows in `rect` of its viewport.
    static QImage drawn(AddOrderItemsScreen* add, const QRectF& rect) {
        // Card rectangles may have fractions of a pixel; toAlignedRect widens them to whole
        // pixels, so nothing at the edges is cut off.
        return add->productGrid()->viewport()->grab(rect.toAlignedRect()).toImage();
    }
    // Counts pixels with a lightness below 0.2, which tells near-black text or a solid dark block
    // from a faint ground.
    static int darkPixels(const QImage& image) {
        int dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                dark += QColor(image.pixel(x, y)).lightnessF() < 0.2;
        }
        return dark;
    }
    static constexpr const char* kRemoteImage = "sync_asset:product_images/bread.jpg";
};

TEST_F(AddItemsGrid, ARoundTripOfWidthsPlacesTheCardsAsBefore) {
    AddOrderItemsScreen* add = open(1280);
    QWidget* viewport = add->productGrid()->viewport();
    const QList<QRectF> before = add_items_cards::cardRects(add);
    // By orderProductGridColumns a width of 1280 would give five columns. Four shows that the
    // count comes from what the selection panel leaves for the grid.
    EXPECT_EQ(add->gridColumns(), 4) << "the grid's own width beside the panel";
    for (int width : {700, 1280}) {
        add->resize(width, 800);
        // After a resize the cards may still lie in their old places for a moment, so the wait
        // lasts until they fit the new width.
        ASSERT_TRUE(pumpUntil([&] { return placed(add).right() < viewport->width(); }));
        QCoreApplication::processEvents();
        EXPECT_LE(placed(add).right(), viewport->width()) << width;
    }
    // Back at 1280 every rectangle must equal the one at the start, so nothing of the layout at
    // 700 remains.
    EXPECT_EQ(add_items_cards::cardRects(add), before);
    screenshot(add, "add_items_after_resize.png");
    for (int row = 0; row < add->productModel()->rowCount(); ++row) {
        // The whole "+" inside the visible width, and the cards 14 apart.
        EXPECT_LE(add_items_cards::layoutOf(add, row).plus.right(), viewport->width());
    }
    EXPECT_EQ(before[1].left() - before[0].right(), OrderMenuItemDelegate::kSpacing);
}

TEST_F(AddItemsGrid, ArabicPutsTheFirstProductAtTheRight) {
    // Set before the screen is built, so that it starts in the mirrored layout; the screen then
    // gets the direction explicitly too.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    AddOrderItemsScreen* add = open(1280);
    add->setLayoutDirection(Qt::RightToLeft);
    QCoreApplication::processEvents();
    const QList<QRectF> cards = add_items_cards::cardRects(add);
    ASSERT_GE(cards.size(), 2);
    EXPECT_GT(cards[0].x(), cards[1].x());
    QWidget* viewport = add->productGrid()->viewport();
    // Being right of the second card is not enough: the first one must also reach to within 40 of
    // the grid's right edge, so the row starts there.
    EXPECT_GT(cards[0].right(), viewport->width() - 40);
    screenshot(add, "add_items_rtl.png");
    // The name and the price start at the right, "-" leads at the right too.
    const OrderMenuItemDelegate::CardLayout first = add_items_cards::layoutOf(add, 0);
    EXPECT_GT(first.minus.x(), first.plus.x());
    for (const QRectF& line : {first.name, first.price}) {
        const QImage image = drawn(add, line);
        // Starts at the full width, a value no pixel can have. If it is still there after the scan
        // nothing was drawn, which the second check below catches.
        int leftmost = image.width();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // A pixel darker than 0.6 counts as text; the smallest x among them is where the
                // text ends on its left side.
                if (QColor(image.pixel(x, y)).lightnessF() < 0.6) leftmost = std::min(leftmost, x);
            }
        }
        EXPECT_GT(leftmost, image.width() / 2) << "short texts at the right";
        EXPECT_LT(leftmost, image.width()) << "something is drawn";
    }
    // The direction belongs to the whole application, so it is put back for the tests that run
    // after this one.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(AddItemsGrid, CardsShowTheImageAndAFaintDisabledStep) {
    AddOrderItemsScreen* add = open(1280);
    // The image on the sync server shows its cloud, not the icon the others show.
    const auto imageOf = [&](const QString& name) {
        return drawn(add, add_items_cards::layoutOf(add, rowNamed(add, name)).imageBox);
    };
    // Two products without an image must look the same in that box, pixel for pixel. That makes
    // the difference in the next check meaningful.
    EXPECT_EQ(imageOf("Fish soup"), imageOf("Olives"));
    EXPECT_NE(imageOf("Bread"), imageOf("Olives"));
    // A "-" that cannot step, seen on its card as on screen.
    const QImage image = drawn(add, add_items_cards::layoutOf(add, 0).minus);
    // Nothing is selected, so "-" cannot step. Its sign may be dark, but a solid button would go
    // far beyond a tenth of the area.
    EXPECT_LT(darkPixels(image), image.width() * image.height() / 10);
    // The chips keep their whole height in their row.
    for (QPushButton* chip : add->findChildren<QPushButton*>("addItemsChip")) {
        // The first check keeps the chip inside its row, the second keeps the row from squeezing
        // it below the height it asks for.
        EXPECT_LE(chip->geometry().bottom(), chip->parentWidget()->height());
        EXPECT_GE(chip->height(), chip->sizeHint().height());
    }
}

// A name too long for two lines ends the second in an ellipsis and stays inside its card.
TEST_F(AddItemsGrid, ALongNameTakesTwoLinesAndEndsInAnEllipsis) {
    const QString name = QStringLiteral(
        "Slow-cooked lamb tagine with apricots, almonds and saffron couscous for two");
    AddOrderItemsScreen* add = open(900, name);
    const int longRow = rowNamed(add, name);
    const int shortRow = rowNamed(add, "Bread");
    // A missing name gives -1, and the layout must not be asked for such a row.
    ASSERT_GE(longRow, 0);
    ASSERT_GE(shortRow, 0);
    const OrderMenuItemDelegate::CardLayout card = add_items_cards::layoutOf(add, longRow);
    const QFont font = AppTheme::light().textTheme.titleSmall.font(add->productGrid()->font());
    // The lines are worked out again here from the same font and the card's own name width, and
    // then compared with what the card reports.
    const QStringList lines = ElidedLinesLabel::fitLines(name, font, card.name.width(), 2);
    ASSERT_EQ(card.nameLines, 2);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("…"))) << lines[1].toStdString();
    const QFontMetricsF metrics(font);
    for (const QString& line : lines) {
        EXPECT_LE(metrics.horizontalAdvance(line), card.name.width()) << line.toStdString();
    }
    // The height of two lines is one line spacing plus the height of the last line, so the second
    // line is not cut at the bottom.
    EXPECT_GE(card.name.height(), metrics.lineSpacing() + metrics.height());
    EXPECT_TRUE(card.card.contains(card.name));
    // Moving the top down by one line spacing leaves the second line alone in the picture, so dark
    // pixels there must come from it.
    EXPECT_GT(darkPixels(drawn(add, card.name.adjusted(0, metrics.lineSpacing(), 0, 0))), 0)
        << "the second line is drawn";
    EXPECT_EQ(add_items_cards::layoutOf(add, shortRow).nameLines, 1)
        << "a short name is shown whole";
}

// On a narrow window the title goes on to a second line rather than losing its sale number,
// and in a right-to-left layout that number is a left-to-right run of its own.
TEST_F(AddItemsGrid, ALongTitleWrapsInANarrowBarAndKeepsItsSaleNumberInOrder) {
    AddOrderItemsScreen* add = open(360);
    // Its texts come from the language scope it is shown under.
    new AppLocalizationsScope({QLocale(QStringLiteral("en"))}, add);
    // The scope was added after the page had been shown, so the page is hidden and shown again to
    // take its texts from it.
    add->hide();
    add->show();
    QCoreApplication::processEvents();
    auto* title = add->findChild<QLabel*>("pageTitle");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Add items to order TM-T1-00001");
    const QFontMetrics metrics = title->fontMetrics();
    // Guards the set-up: if the title fitted on one line, the checks on wrapping would prove
    // nothing.
    ASSERT_GT(metrics.horizontalAdvance(title->text()), title->contentsRect().width())
        << "needs two lines here";
    // The height every line of the title needs in the width it has, once the bar is laid out.
    auto fits = [&] {
        // The large height lets the text wrap as often as it needs, so the result is the true
        // height at this width. One pixel is allowed for rounding.
        const QRect room = title->contentsRect();
        const QRect needed =
            metrics.boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, title->text());
        return needed.height() <= room.height() + 1;
    };
    EXPECT_TRUE(pumpUntil(fits));
    EXPECT_TRUE(title->parentWidget()->rect().contains(title->geometry()));

    add->setLayoutDirection(Qt::RightToLeft);
    // U+2066 and U+2069 open and close a left-to-right isolate. Without them the parts of the sale
    // number could change places in a right-to-left line.
    EXPECT_EQ(title->text(), QStringLiteral("Add items to order ") + QChar(0x2066) +
                                 QStringLiteral("TM-T1-00001") + QChar(0x2069));
}

// Pushed over the window of the app, built without a parent as the sale detail does it: the
// page takes its texts from the language of the window, though the scope lies deeper in it.
TEST_F(AddItemsGrid, APushedPageSpeaksTheLanguageOfTheWindow) {
    addBusiness({});
    addProduct({.name = "Fish soup", .tracksStock = false});
    mount();
    // Replaces the fixture's window with a bare one, so that the scope can be put one level down,
    // inside rootView, and not on the window itself.
    window = std::make_unique<QWidget>();
    auto* rootView = new QWidget(window.get());
    scope = new AppLocalizationsScope({QLocale(QStringLiteral("ar"))}, rootView);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    window->resize(1280, 800);
    window->show();
    SaleEntity sale;
    sale.id = generateUuid();
    sale.saleNumber = "TM-T1-00001";
    openAddOrderItemsScreen(rootView, *container, *container->read(effectiveBusinessProvider), sale,
                            {});
    AddOrderItemsScreen* add = nullptr;
    // The page is not handed back by the call that opened it, so it is looked for in the window;
    // its product must be in as well.
    ASSERT_TRUE(pumpUntil([&] {
        add = window->findChild<AddOrderItemsScreen*>();
        return add != nullptr && add->productModel()->rowCount() == 1;
    }));
    // The expected texts come from the same language tables as the page's, so a reworded
    // translation does not break this test.
    const auto ar = lookupAppLocalizations(QLocale(QStringLiteral("ar")));
    // A label that is not found gives a text that matches nothing, so the check fails with a
    // readable message instead of a crash.
    const auto label = [&](const char* name) {
        auto* found = add->findChild<QLabel*>(QString::fromLatin1(name));
        return found ? found->text() : QStringLiteral("(missing)");
    };
    // The sale number is wrapped in the isolate here too, as the page is laid out from right to
    // left.
    EXPECT_EQ(label("pageTitle"),
              ar->addItemsToOrder(QChar(0x2066) + QStringLiteral("TM-T1-00001") + QChar(0x2069)));
    EXPECT_EQ(add->searchField()->placeholderText(), ar->searchNameSkuBarcode());
    EXPECT_EQ(label("selectedOrderItemsTitle"), ar->currentOrder());
    EXPECT_EQ(label("selectedOrderItemsEmpty"), ar->tapProductToAdd());
    EXPECT_EQ(label("selectedOrderItemsSubtotalLabel"), ar->subtotal());
    EXPECT_EQ(add->searchClearAction()->toolTip(), ar->clear());
}

// The search's clear button shows only while the trimmed text is not empty, says what it
// does, and clears; a long name takes two lines at most in the selection panel.
TEST_F(AddItemsGrid, TheClearButtonFollowsTheTrimmedTextAndPanelNamesTakeTwoLines) {
    const QString name = QStringLiteral(
        "Slow-cooked lamb tagine with apricots, almonds, saffron couscous and a side of "
        "roasted vegetables for two");
    AddOrderItemsScreen* add = open(1280, name);
    // Its texts come from the language scope it is shown under.
    new AppLocalizationsScope({QLocale(QStringLiteral("en"))}, add);
    add->hide();
    add->show();
    QCoreApplication::processEvents();
    QAction* clear = add->searchClearAction();
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->toolTip(), "Clear");
    // Spaces and a tab count as empty, while " soup " does not. The order switches the button on
    // and off again, so a state left over from the case before would show.
    const std::vector<std::pair<QString, bool>> cases = {
        {"", false}, {"   ", false}, {" soup ", true}, {"x", true}, {"\t", false}};
    for (const auto& [text, shown] : cases) {
        add->searchField()->setText(text);
        EXPECT_EQ(clear->isVisible(), shown) << text.toStdString();
    }
    add->searchField()->setText("soup");
    clear->trigger();
    EXPECT_TRUE(add->searchField()->text().isEmpty());
    EXPECT_FALSE(clear->isVisible());

    const int longRow = rowNamed(add, name);
    ASSERT_GE(longRow, 0);
    add_items_cards::click(add, longRow, add_items_cards::Part::plus);
    // One step on the card makes one tile in the selection panel, and the name is looked for
    // inside that tile.
    ASSERT_EQ(add->selectedTiles().size(), 1);
    auto* shown = add->selectedTiles()[0]->findChild<ElidedLinesLabel*>("selectedOrderItemName");
    ASSERT_TRUE(shown);
    QCoreApplication::processEvents();
    // The label holds its broken lines as one text with line breaks, so splitting at them gives
    // the number of lines it shows.
    const QStringList lines = shown->text().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.size(), 2) << shown->text().toStdString();
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("…"))) << lines.last().toStdString();
}

}  // namespace

// The waiter's table picker: whole 114 px tiles with the number above the name, and a tap
// beside the dialog closes it with no table chosen and the cart kept.
TEST_F(RestaurantScreens, TablePickerTilesAreWholeAndATapBesideClosesIt) {
    addBusiness();
    addProduct({.name = "Tea"});
    mount();
    tapCard("Tea");
    screen->startCheckout();
    RestaurantTablePickerDialog* picker = nullptr;
    ASSERT_TRUE(
        pumpUntil([&] { return (picker = screen->findChild<RestaurantTablePickerDialog*>()); }));
    ASSERT_TRUE(pumpUntil([&] { return picker->isVisible(); }));
    QCoreApplication::processEvents();
    for (QPushButton* tile : picker->tiles()) {
        EXPECT_EQ(tile->height(), 114);
        auto* number = tile->findChild<QLabel*>("restaurantTableNumber");
        auto* name = tile->findChild<QLabel*>("restaurantTableName");
        // The number must end before the name begins, and the name must end inside the tile, so
        // neither text covers the other or is cut off.
        EXPECT_LE(number->geometry().bottom(), name->geometry().top());
        EXPECT_LE(name->geometry().bottom(), tile->height());
    }
    // The dialog may be deleted once it has closed. The guarded pointer then becomes null by
    // itself, where the plain one would point to freed memory.
    QPointer<RestaurantTablePickerDialog> guard(picker);
    QWidget* cover = screen->findChild<QWidget*>(QStringLiteral("dialogOutsideCover"));
    ASSERT_TRUE(cover);
    QTest::mouseClick(cover, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(pumpUntil([&] { return guard.isNull() || !guard->isVisible(); }));
    EXPECT_EQ(cart().lines().size(), 1u);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sales"), 0);
}

// The table picker from the keyboard: it opens with the focus on its close button, and Tab
// goes round its stops (close, each table, Cancel), each showing that it has the focus.
TEST_F(RestaurantScreens, EveryStopOfTheTablePickerShowsItsFocus) {
    addBusiness();
    addProduct({.name = "Tea"});
    // Focus needs an active window, so the register is mounted in a real one and activated before
    // anything is tapped.
    mountInWindow(QLocale(QStringLiteral("en")));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    tapCard("Tea");
    screen->startCheckout();
    RestaurantTablePickerDialog* picker = nullptr;
    ASSERT_TRUE(
        pumpUntil([&] { return (picker = screen->findChild<RestaurantTablePickerDialog*>()); }));
    // The dialog is a window of its own and becomes active separately; until then the focus widget
    // may be missing or belong to the register.
    ASSERT_TRUE(QTest::qWaitForWindowActive(picker));
    ASSERT_TRUE(pumpUntil([&] { return QApplication::focusWidget() != nullptr; }));
    EXPECT_EQ(QApplication::focusWidget(), picker->closeButton()) << "the first stop";
    // The two extra stops are the close button and Cancel: with three tables there are 5 stops.
    const int count = int(picker->tiles().size()) + 2;
    const std::vector<tab_chain::Stop> stops = tab_chain::walk(
        picker, [](QWidget*) { return false; }, count);
    // The walk lists the starting stop as well as the one reached by each Tab, so 5 steps give 6
    // entries, the last of them the close button again.
    ASSERT_EQ(int(stops.size()), count + 1);
    EXPECT_EQ(stops.back().widget, picker->closeButton()) << "round to the first stop";
    QList<QWidget*> expected{picker->closeButton()};
    for (QPushButton* tile : picker->tiles()) expected << tile;
    expected << picker->cancelButton();
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(stops[size_t(i)].widget, expected[i]) << i;
        // A stop has to be visible and to draw its focus, as a keyboard user would otherwise lose
        // the place; the widget's name in the message tells which one failed.
        EXPECT_TRUE(stops[size_t(i)].shown && stops[size_t(i)].drawsFocus)
            << tab_chain::nameOf(stops[size_t(i)].widget);
    }
}
