// The open orders of a restaurant: the shell leads to them after the register, the list
// follows the database, and each order opens its sale detail, where it is paid and closed.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>

#include "core/database/daos/sale_engine.h"
#include "core/providers/selected_business_provider.h"
#include "features/restaurant/presentation/open_orders_screen.h"
#include "features/restaurant/providers/open_orders_providers.h"
#include "features/sales/presentation/history/clear_balance_dialog.h"
#include "features/sales/presentation/history/sale_detail_screen.h"
#include "features/sales/providers/sales_repository_provider.h"
#include "features/tables/presentation/restaurant_tables_screen.h"
#include "restaurant_fixture.h"
#include "shared/busy_button.h"
#include "shell/app_shell.h"
#include "shell/role_based_shell.h"
#include "shell/shell_screens.h"
#include "support/ui/shown_theme.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme.h"

namespace {

// The contrast of two colours as accessibility guidelines reckon it, from 1 to 21.
double contrastRatio(const QColor& a, const QColor& b) {
    // Each sRGB channel is first made linear, then weighted by how bright the eye finds it. The
    // weights add up to 1, so black gives 0 and white gives 1.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double x = luminance(a), y = luminance(b);
    // Taking the larger luminance as the numerator makes the order of the arguments irrelevant.
    // The 0.05 keeps the divisor above zero: white on black gives 1.05 / 0.05 = 21, and two equal
    // colours give 1.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// Orders are written through the sales repository, as the app does it, and rows are read back as
// plain strings. takenBy has to be set before openOrder is called, since it is read at each call.
class OpenOrdersTest : public RestaurantFixture {
protected:
    // Creates a one-line order in the fixture's current business and waits for its id. The price
    // is in major units, so 7.75 here matches a product's priceMinor of 775. A createdAt of 0
    // keeps the time the repository gave the order; another value overwrites it afterwards.
    // Without a userId the order goes to takenBy, and to nobody if that is unset too.
    QString openOrder(const QString& product, int64_t quantity, double price,
                      std::optional<QString> table, std::optional<int64_t> number, qint64 createdAt,
                      std::optional<QString> userId = std::nullopt) {
        OpenOrderInput input;
        input.businessId = business;
        input.lines = {{product, QStringLiteral("Item"), price, quantity}};
        input.tableName = std::move(table);
        input.tableNumber = number;
        input.userId = userId ? userId : takenBy;
        auto created = container->read(salesRepositoryProvider)->createOpenOrder(input);
        const QString id = await(created);
        // Before the list is open only: a raw statement announces nothing.
        if (createdAt != 0) exec("UPDATE sales SET created_at = ? WHERE id = ?", {createdAt, id});
        return id;
    }
    // Flattens each row to "table | number | total | kitchen status", so that one list comparison
    // checks both the content and the order of the rows.
    static QStringList shown(OpenOrdersScreen* screen) {
        QStringList out;
        for (OpenOrderRow* row : screen->rows()) {
            out << row->tableText() + " | " + row->saleNumberText() + " | " + row->totalText() +
                       " | " + row->kitchenStatusText();
        }
        return out;
    }
    QString numberOf(const QString& saleId) {
        return text("SELECT sale_number FROM sales WHERE id = ?", {saleId});
    }
    // Who takes the orders unless a test says otherwise.
    std::optional<QString> takenBy;

    // A role shell without an inner shell yields an empty list, so a case fails on the comparison
    // instead of on a null pointer.
    static QStringList labels(RoleBasedShell* shell) {
        QStringList out;
        if (shell->shell() == nullptr) return out;
        for (const AppDestination& d : shell->shell()->destinations()) out << d.label;
        return out;
    }
};

}  // namespace

// Runs each role through a fresh shell and compares the whole destination list, so a missing,
// extra or misplaced entry fails alike. The retail cases prove that the entry belongs to the
// restaurant flavour and not to the role.
TEST_F(OpenOrdersTest, EveryRoleWithTheRegisterFindsOpenOrdersRightAfterItInTheRestaurantOnly) {
    addBusiness();
    struct Case {
        StaffRole role;
        bool restaurant;
        QStringList destinations;
    };
    const std::vector<Case> cases = {
        {StaffRole::admin, true, {"POS", "Open orders", "Menu items", "Sales", "Dashboard"}},
        {StaffRole::manager, true, {"POS", "Open orders", "Menu items", "Sales", "Dashboard"}},
        {StaffRole::cashier, true, {"POS", "Open orders", "Sales"}},
        {StaffRole::waiter, true, {"POS", "Open orders", "Sales"}},
        {StaffRole::kitchen, true, {"Kitchen"}},
        {StaffRole::admin, false, {"POS", "Products", "Sales", "Dashboard"}},
        {StaffRole::cashier, false, {"POS", "Sales"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The flavour is set before the member signs in and the shell is built, because the
        // expected destinations depend on both.
        useOverrides({appConfigProvider.overrideWithValue(c.restaurant ? AppConfig::restaurant()
                                                                       : AppConfig::retail())});
        signInStaff(QStringLiteral("Member %1").arg(++n), c.role);
        auto* shell = show(new RoleBasedShell(*container), 1280, 800);
        EXPECT_EQ(labels(shell), c.destinations) << n;
        // show() has put the shell in pages, and TearDown deletes what is left there. Taking it
        // out before deleting it here prevents a second delete.
        pages.pop_back();
        delete shell;
    }
}

// Builds a list with two visible orders and three that must stay out (one closed, one of another
// business, one of another waiter), then changes it live and pays one order from its detail.
TEST_F(OpenOrdersTest, TheListFollowsTheOpenOrdersNewestFirstAndLeadsToPayment) {
    addBusiness({.name = "Harbour Grill"});
    const QString soup = addProduct({.name = "Fish soup", .priceMinor = 775, .stock = 20});
    takenBy = signInStaff(QStringLiteral("Ann"), StaffRole::waiter).id;
    // Despite its name this is one hour before now. The offsets below reach 900 seconds at most,
    // so these orders all lie in the past and one created during the test is newer than each of
    // them.
    const qint64 noon = QDateTime::currentSecsSinceEpoch() - 3600;
    const QString first = openOrder(soup, 1, 7.75, "Table 1", 1, noon);
    // This order has a number but no table name, and its row still reads "Table 2". Its total is 2
    // x 7.75 = 15.50.
    const QString second = openOrder(soup, 2, 7.75, std::nullopt, 2, noon + 600);
    // Closed sales and another business's orders stay out.
    openOrder(soup, 1, 7.75, "Table 2", 2, noon + 60);
    // The creation time picks out the order, so no other order in this test may use noon + 60.
    exec("UPDATE sales SET order_status = 'closed' WHERE created_at = ?", {noon + 60});
    // addBusiness makes the new business the fixture's current one, which openOrder then writes
    // to. The first id is kept so that both the fixture and the selected business can be set back
    // to it.
    const QString mine = business;
    addBusiness({.name = "Elsewhere"});
    openOrder(addProduct({.name = "Bread", .priceMinor = 775}), 1, 7.75, "Patio", 5, noon + 900);
    business = mine;
    notifierOf(*container, selectedBusinessIdProvider).set(mine);
    // A waiter's list holds the orders they took: the detail opens no other for them.
    auto other = container->read(staffRepositoryProvider)
                     ->create(business, QStringLiteral("Ben"), "4321", StaffRole::waiter);
    // Ben's order is open and in the right business, so only the waiter who took it keeps it out
    // of Ann's list.
    openOrder(soup, 1, 7.75, "Table 9", 9, noon + 30, await(other).id);

    auto* screen =
        show(static_cast<OpenOrdersScreen*>(createOpenOrdersScreen(*container, nullptr)));
    ASSERT_TRUE(pumpUntil([&] { return screen->rows().size() == 2; }))
        << shown(screen).join("\n").toStdString();
    // The second order was made ten minutes after the first, so it stands on top.
    EXPECT_EQ(shown(screen), (QStringList{"Table 2 | " + numberOf(second) + " | $15.50 | New",
                                          "Table 1 | " + numberOf(first) + " | $7.75 | New"}));
    screenshot(screen, "open_orders_1280x800.png");

    // Live: the kitchen starts an item, a new order comes in.
    exec("UPDATE sale_items SET item_status = 'preparing' WHERE sale_id = ?", {first});
    // The raw update above tells no one of the change, so the provider is invalidated by hand. The
    // order created next goes through the repository and carries no backdating.
    container->invalidate(openOrdersProvider(mine));
    const QString third = openOrder(soup, 1, 7.75, "Terrace", 3, 0);
    ASSERT_TRUE(pumpUntil([&] { return screen->rows().size() == 3; }))
        << shown(screen).join("\n").toStdString() << " in "
        << screen->currentPage()->objectName().toStdString();
    // The first order is the oldest, so its new kitchen status shows in the last row.
    ASSERT_TRUE(pumpUntil([&] { return shown(screen).last().endsWith("Preparing"); }))
        << shown(screen).join("\n").toStdString();
    EXPECT_EQ(screen->rows().front()->tableText(), "Terrace");

    // A press opens the order's sale detail; paying it there closes it and it leaves.
    OpenOrderRow* row = screen->rows().back();
    ASSERT_EQ(row->saleId(), first);
    row->click();
    SaleDetailScreen* detail = nullptr;
    // The detail is looked for from the window, not from the list screen. Finding it is not
    // enough: its sale loads later, and the checks below dereference it.
    ASSERT_TRUE(pumpUntil([&] {
        detail = screen->window()->findChild<SaleDetailScreen*>();
        return detail != nullptr && detail->sale() && !detail->isLoading();
    }));
    EXPECT_EQ(detail->sale()->id, first);
    EXPECT_EQ(detail->sale()->orderStatus, SaleOrderStatus::open);
    auto* pay = detail->findChild<BusyButton*>(QStringLiteral("clearBalanceButton"));
    ASSERT_NE(pay, nullptr);
    pay->click();
    ClearBalanceDialog* dialog = nullptr;
    // The dialog is searched for among the application's top-level widgets. The cast is unchecked
    // and relies on the object name belonging to this dialog type alone.
    ASSERT_TRUE(pumpUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "clearBalanceDialog" && w->isVisible()) {
                dialog = static_cast<ClearBalanceDialog*>(w);
            }
        }
        return dialog != nullptr;
    }));
    dialog->submitButton()->click();
    // Both columns are read in one string, so the wait ends only once the order is closed and paid
    // at the same time.
    ASSERT_TRUE(pumpUntil([&] {
        return text("SELECT order_status || '/' || payment_status FROM sales WHERE id = ?",
                    {first}) == "closed/paid";
    }));
    // Three rows less the paid one leaves two, with the newest still on top.
    EXPECT_TRUE(pumpUntil([&] { return screen->rows().size() == 2; }));
    EXPECT_EQ(screen->rows().front()->saleId(), third);
    EXPECT_EQ(screen->rows().back()->saleId(), second);
}

TEST_F(OpenOrdersTest, WithoutOpenOrdersTheListSaysSo) {
    addBusiness();
    auto* screen =
        show(static_cast<OpenOrdersScreen*>(createOpenOrdersScreen(*container, nullptr)));
    // The empty state is a page of its own with its own object name, so waiting for that name also
    // waits out the loading.
    ASSERT_TRUE(
        pumpUntil([&] { return screen->currentPage()->objectName() == "openOrdersEmptyText"; }));
    EXPECT_EQ(static_cast<QLabel*>(screen->currentPage())->text(), "No open orders");
}

// Goes through adding and renaming once per language. Each refusal is checked three ways: the
// sentence shown, the unchanged rows in the database, and the dialog still holding what was typed.
TEST_F(OpenOrdersTest, ATableNameInUseIsRefusedInTheAppsLanguage) {
    addBusiness();
    const std::vector<std::pair<QLocale, QString>> cases = {
        {QLocale(QLocale::English),
         "Another table already has this name. Choose a different name."},
        {QLocale(QLocale::German),
         "Ein anderer Tisch trägt bereits diesen Namen. Wählen Sie einen anderen Namen."},
    };
    // Each language's round adds one table of its own.
    int added = 0;
    for (const auto& [language, sentence] : cases) {
        // Each language gets its own window and localization scope, so the texts are built in that
        // language from the start.
        window = std::make_unique<QWidget>();
        scope = new AppLocalizationsScope({language}, window.get());
        auto* layout = new QVBoxLayout(window.get());
        auto* tables = new RestaurantTablesScreen(*container, window.get());
        layout->addWidget(tables);
        window->resize(1280, 800);
        window->show();
        // The table added in one round stays in the database for the next: the first round waits
        // for 3 tiles, the second for 4.
        ASSERT_TRUE(pumpUntil([&] { return tables->tiles().size() == 3 + added; }));
        tables->_addTable(business);
        TableNameDialog* dialog = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (dialog = tables->findChild<TableNameDialog*>()); }));
        dialog->field()->setText("Table 1");
        dialog->confirmButton()->click();
        QString notice;
        ASSERT_TRUE(pumpUntil([&] { return !(notice = noticeIn(window.get())).isEmpty(); }));
        EXPECT_EQ(notice, sentence);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM restaurant_tables WHERE name = 'Table 1'"), 1);
        // The dialog stays with the typed name, for the user to change it.
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->field()->text(), "Table 1");
        // The language is part of the name, so the second round does not collide with the table
        // added in the first.
        const QString other = QStringLiteral("Terrace ") + language.name();
        dialog->field()->setText(other);
        dialog->confirmButton()->click();
        // A free name is accepted and the dialog goes away, which the search below for a new
        // dialog depends on.
        ASSERT_TRUE(pumpUntil([&] { return tables->findChild<TableNameDialog*>() == nullptr; }));
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM restaurant_tables WHERE name = ?", {other}), 1);
        ++added;

        // Renaming to a name in use: the same sentence, and the dialog keeps the text.
        RestaurantTableTile* tile = nullptr;
        // The tile for the new table appears only after the list has been refreshed, hence the
        // wait before its table can be handed to the rename.
        ASSERT_TRUE(pumpUntil([&] {
            for (RestaurantTableTile* t : tables->tiles()) {
                if (t->table().name == other) tile = t;
            }
            return tile != nullptr;
        }));
        tables->_renameTable(tile->table());
        ASSERT_TRUE(pumpUntil([&] { return (dialog = tables->findChild<TableNameDialog*>()); }));
        dialog->field()->setText("Table 2");
        dialog->confirmButton()->click();
        // The button is disabled within the click itself, before any events run. Its being enabled
        // again marks the end of the write, which the next line waits for.
        EXPECT_FALSE(dialog->confirmButton()->isEnabled()) << "one write at a time";
        ASSERT_TRUE(pumpUntil([&] { return dialog->confirmButton()->isEnabled(); }));
        EXPECT_EQ(noticeIn(window.get()), sentence);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM restaurant_tables WHERE name = ?", {other}), 1);
        EXPECT_EQ(dialog->field()->text(), "Table 2");
        // With Enter in the field, as a person types it: the same.
        QPointer<TableNameDialog> open(dialog);
        dialog->field()->setFocus();
        dialog->field()->setText("Table 1");
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        // The wait also ends if the dialog is destroyed, so the guarded pointer is tested before
        // the button is touched.
        ASSERT_TRUE(pumpUntil([&] { return !open || open->confirmButton()->isEnabled(); }));
        QCoreApplication::processEvents();
        // This has to stop the test, since the lines after it use the plain dialog pointer again.
        ASSERT_FALSE(open.isNull()) << "Enter closed the dialog";
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->field()->text(), "Table 1");
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM restaurant_tables WHERE name = ?", {other}), 1);
        dialog->reject();
        // The window goes, with the screen in it, before the next round builds its own.
        window.reset();
    }
}

// Each order is a card of the list kit in the theme's card colours: every text on it reads
// in light and dark, it is a Tab stop that Enter opens, and in Arabic it is mirrored with
// its Latin table name and sale number at the start side.
TEST_F(OpenOrdersTest, AnOrderIsAReadableMirroredCardThatEnterOpens) {
    addBusiness({.name = "Harbour Grill"});
    const QString soup = addProduct({.name = "Fish soup", .priceMinor = 775, .stock = 20});
    // One order serves all four passes, as opening it changes nothing in the database here.
    const QString order =
        openOrder(soup, 2, 7.75, "Garden", 1, QDateTime::currentSecsSinceEpoch() - 60);
    for (const bool arabic : {false, true}) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(arabic ? "ar " : "en ") + (dark ? "dark" : "light"));
            showTheme(*container, dark ? AppTheme::dark() : AppTheme::light());
            window = std::make_unique<QWidget>();
            scope = new AppLocalizationsScope({QLocale(QString::fromLatin1(arabic ? "ar" : "en"))},
                                              window.get());
            // The layout direction belongs to the whole application, not to the window. It is set
            // before the screen is built and put back after the loops.
            QGuiApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
            auto* layout = new QVBoxLayout(window.get());
            QStringList opened;
            // The callback replaces the opening of a detail screen and only notes the order's id.
            // It refers to the local list, so the window is reset before that list goes out of
            // scope.
            auto* screen = new OpenOrdersScreen(
                *container, [&](QWidget*, const QString& id) { opened << id; }, window.get());
            layout->addWidget(screen);
            window->resize(900, 600);
            window->show();
            ASSERT_TRUE(pumpUntil([&] { return screen->rows().size() == 1; }));
            OpenOrderRow* row = screen->rows().front();
            EXPECT_EQ(row->property(kAppRoleProperty).toString(), "card");
            // Pending style and layout events have to run first, or the picture could show a row
            // that is not yet settled.
            QCoreApplication::processEvents();
            const QImage picture = row->grab().toImage();
            // The background is sampled at mid width, four pixels above the lower edge. That spot
            // must stay free of text and border, or the ratios below compare against the wrong
            // colour.
            const QColor ground = picture.pixelColor(row->width() / 2, row->height() - 4);
            for (const char* name :
                 {"openOrderTable", "openOrderNumber", "openOrderTime", "openOrderTotal"}) {
                auto* label = row->findChild<QLabel*>(QString::fromLatin1(name));
                ASSERT_TRUE(label) << name;
                EXPECT_FALSE(label->text().isEmpty()) << name;
                // The text colour comes from the label's palette and not from the picture, where
                // smoothed glyph edges would blend it with the background.
                const QColor ink = label->palette().color(label->foregroundRole());
                EXPECT_GE(contrastRatio(ink, ground), 3.0)
                    << name << " " << ink.name().toStdString() << " on "
                    << ground.name().toStdString();
            }
            auto* table = row->findChild<QLabel*>("openOrderTable");
            auto* total = row->findChild<QLabel*>("openOrderTotal");
            // In English the table stands left of the total, so the comparison is false and equals
            // arabic; in Arabic both turn true.
            EXPECT_EQ(table->x() > total->x(), arabic) << "the table at the start side";
            const auto* number = row->findChild<QLabel*>("openOrderNumber");
            // Qt mirrors a left alignment in a right-to-left widget. visualAlignment gives the
            // side really used, and the mask drops the vertical flags, which would break the
            // comparison.
            EXPECT_EQ(QStyle::visualAlignment(number->layoutDirection(), number->alignment()) &
                          (Qt::AlignLeft | Qt::AlignRight),
                      arabic ? Qt::AlignRight : Qt::AlignLeft);
            EXPECT_EQ(row->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
            row->setFocus();
            QTest::keyClick(row, Qt::Key_Return);
            // Comparing the whole list also catches an Enter that opens the order twice.
            EXPECT_EQ(opened, QStringList{order});
            window.reset();
        }
    }
    // Direction and theme outlive this test's widgets, so both are reset for the tests that run
    // after it.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    showTheme(*container, AppTheme::light());
}
