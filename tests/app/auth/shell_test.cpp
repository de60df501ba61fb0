/*
 * Checks what the signed-in app shows around its screens: which destinations a staff role gets,
 * whether they sit in a side rail or a bottom bar, and what the account menu holds. Tests either
 * ask for a role's destination list directly, mount an AppShell with made-up destinations, or sign
 * a member in and mount the real role shell, menu button or products screen. They then resize the
 * window, click items and look widgets up by object name. The fixture's window, container and
 * session are shared by the steps of one test, so login, language and width are set before
 * mounting wherever the first build matters.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include "features/products/presentation/products_list_screen.h"
#include "features/sales/presentation/register/pos_screen.h"
#include "features/staff/presentation/staff_profile_screen.h"
#include "shared/app_bar_account_slot.h"
#include "shared/app_error_panel.h"
#include "shared/management_page.h"
#include "shared/placeholder_page.h"
#include "shell/app_shell.h"
#include "shell/role_based_shell.h"
#include "shell/shell_screens.h"
#include "shell/staff_account_menu_button.h"
#include "signin_fixture.h"
#include "support/ui/widget_pixels.h"
#include "ui/theme/app_theme_provider.h"

// Forwards to the static RoleBasedShell::_destinationsFor, so a test can look at a role's list
// without building a shell, a window or a session.
struct RoleBasedShellTestAccess {
    static std::vector<AppDestination> destinationsFor(StaffRole role,
                                                       const AppLocalizations& texts,
                                                       ProviderContainer& container,
                                                       int kitchenOrderCount = 0) {
        // The flavour is fixed to retail here, so the expected labels do not depend on the flavour
        // of the build under test.
        return RoleBasedShell::_destinationsFor(role, texts, AppConfig::retail(), container,
                                                kitchenOrderCount);
    }
    static std::vector<AppDestination> restaurantDestinationsFor(StaffRole role,
                                                                 const AppLocalizations& texts,
                                                                 ProviderContainer& container) {
        return RoleBasedShell::_destinationsFor(role, texts, AppConfig::restaurant(), container, 0);
    }
};

namespace {

// Adds made-up staff members, made-up destinations and a reader for button texts to the sign-in
// fixture.
class ShellTest : public SignInFixture {
protected:
    // Fills an entity in memory and writes no database row. The id is the same for whatever role
    // is asked for, so a test that logs in twice changes the role of one member, not the member.
    StaffEntity member(StaffRole role, const QString& name = QStringLiteral("Ada")) {
        StaffEntity staff;
        staff.id = QStringLiteral("staff-1");
        staff.businessId = QStringLiteral("business-1");
        staff.displayName = name;
        staff.role = role;
        return staff;
    }
    // Texts of the shown buttons with that name, in the order the window's child search finds
    // them. Hidden buttons are left out, so the result tells what the user can see, not what
    // exists.
    QStringList labels(const QString& objectName) const {
        QStringList out;
        for (QAbstractButton* item : visible<QAbstractButton>(objectName)) out << item->text();
        return out;
    }
    // A destination whose screen is a bare label. The label text also becomes the screen's object
    // name, so "One" builds "screen:One" and a test can tell which screen is up. The factory
    // captures the text by value because it runs after this function has returned.
    static AppDestination plain(const QString& label, AppIcon icon, bool inMore = false) {
        return AppDestination{label,
                              icon,
                              icon,
                              [label](QWidget* parent) {
                                  auto* page = new QLabel(label, parent);
                                  page->setObjectName(QStringLiteral("screen:") + label);
                                  return static_cast<QWidget*>(page);
                              },
                              0,
                              inMore};
    }
};

// Works on the lists alone, which is why waiter and kitchen have destinations here although the
// mounted shell turns both away with a message.
TEST_F(ShellTest, EachRoleGetsItsDestinationsInOrder) {
    const AppLocalizations& texts = *scope_->current();
    struct Case {
        StaffRole role;
        QStringList labels;
    };
    const Case cases[] = {
        {StaffRole::admin, {"POS", "Products", "Sales", "Dashboard"}},
        {StaffRole::manager, {"POS", "Products", "Sales", "Dashboard"}},
        {StaffRole::cashier, {"POS", "Sales"}},
        {StaffRole::waiter, {"POS", "Sales"}},
        {StaffRole::kitchen, {"Kitchen"}},
    };
    for (const Case& c : cases) {
        QStringList got;
        // The kitchen count of 7 is passed for all roles, so a badge that leaked onto another
        // role's destination would show up as 7 instead of 0.
        for (const AppDestination& d :
             RoleBasedShellTestAccess::destinationsFor(c.role, texts, container(), 7)) {
            got << d.label;
            EXPECT_FALSE(d.inMoreMenu);
            EXPECT_EQ(d.badgeCount, c.role == StaffRole::kitchen ? 7 : 0);
        }
        EXPECT_EQ(got, c.labels) << staffRoleName(c.role).toStdString();
    }
}

// Made inside the shell, the register speaks the app's language from its first line on.
TEST_F(ShellTest, ThePosDestinationOpensTheRegisterInTheAppsLanguage) {
    // The language is set before the shell exists. Changed afterwards, it would test the update of
    // a register already built, not its first text.
    scope_->setAppLocale(QLocale(QStringLiteral("de")));
    await(session().login(member(StaffRole::cashier)));
    // The window is handed over at construction, so the shell already stands under the widget that
    // holds the localizations scope while it builds its screens. Most other tests leave the parent
    // to mount().
    auto* shell = mount(new RoleBasedShell(container(), window_.get()));
    auto* pos = qobject_cast<PosScreen*>(shell->shell()->currentScreen());
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(pos->searchField()->placeholderText(), "Name, SKU oder Barcode suchen");
}

TEST_F(ShellTest, AnAdminsRailListsEveryDestinationUnderTheBrand) {
    await(session().login(member(StaffRole::admin)));
    auto* shell = mount(new RoleBasedShell(container()));
    ASSERT_NE(shell->shell(), nullptr);
    // The fixture's window is 1100 px wide, well above the 700 px from which the rail is used.
    EXPECT_TRUE(shell->shell()->usesRail());
    EXPECT_NE(find(QStringLiteral("railBrand")), nullptr);
    EXPECT_EQ(labels(QStringLiteral("railDestination")),
              (QStringList{"POS", "Products", "Sales", "Dashboard"}));
    // With nothing clicked yet, the first destination is the one on show.
    EXPECT_EQ(shell->shell()->currentScreen()->objectName(), "posScreen");
}

TEST_F(ShellTest, ACashiersBarHasTwoItemsAndNoMoreItem) {
    await(session().login(member(StaffRole::cashier)));
    // Narrowed before mounting, so the shell gets its 600 px with its first geometry and no rail
    // has to be swapped out.
    resizeWindow(600);
    auto* shell = mount(new RoleBasedShell(container()));
    EXPECT_FALSE(shell->shell()->usesRail());
    EXPECT_EQ(labels(QStringLiteral("barDestination")), (QStringList{"POS", "Sales"}));
    // find() also returns hidden widgets, so null means that no More item was made at all, not
    // that it is merely out of sight.
    EXPECT_EQ(find(QStringLiteral("barMoreItem")), nullptr);
}

// No role stands for a signed-out session. In these cases the role shell holds no inner AppShell,
// just an error panel without a retry button, since trying again would not change the role.
TEST_F(ShellTest, RolesWithoutAPlaceHereGetOnlyAMessage) {
    const std::pair<std::optional<StaffRole>, const char*> cases[] = {
        {std::nullopt, "Session error. Sign in again from the lock screen."},
        {StaffRole::waiter, "Waiter access is available in the restaurant app only."},
        {StaffRole::kitchen, "Kitchen access is available in the restaurant app only."},
    };
    for (const auto& [role, message] : cases) {
        if (role)
            await(session().login(member(*role)));
        else
            await(session().logout());
        auto* shell = mount(new RoleBasedShell(container()));
        EXPECT_EQ(shell->shell(), nullptr);
        auto* panel = shell->findChild<AppErrorPanel*>();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->message(), message);
        EXPECT_EQ(panel->retryButton(), nullptr);
        EXPECT_EQ(find(QStringLiteral("appSideRail")), nullptr);
        // The next case searches the same window, so this shell has to be gone first; otherwise
        // its leftovers could answer for the new one.
        delete shell;
        pump();
    }
}

// Tests both sides of the switch: 699 px still gives the bar, 700 px gives the rail.
TEST_F(ShellTest, TheWindowWidthChoosesRailOrBarAndKeepsTheDestination) {
    auto* shell = mount(new AppShell(
        container(), {plain("One", AppIcon::pointOfSale), plain("Two", AppIcon::inventory),
                      plain("Three", AppIcon::receiptLong)}));
    resizeWindow(699);
    EXPECT_FALSE(shell->usesRail());
    click(visible<QAbstractButton>(QStringLiteral("barDestination"))[2]);
    EXPECT_EQ(shell->selectedIndex(), 2);
    // A guarded pointer turns null when the screen is destroyed. A raw one could match a new
    // screen that happened to get the same address.
    QPointer<QWidget> screen = shell->currentScreen();
    resizeWindow(700);
    EXPECT_TRUE(shell->usesRail());
    EXPECT_EQ(shell->selectedIndex(), 2);
    EXPECT_EQ(shell->currentScreen(), screen.data());  // the same screen, not a new one
    resizeWindow(699);
    EXPECT_FALSE(shell->usesRail());
    EXPECT_EQ(shell->currentScreen()->objectName(), "screen:Three");
}

// Crossing the breakpoint only swaps the chrome: the screen is not moved, so its focused
// field keeps the focus and what is typed into it.
TEST_F(ShellTest, CrossingTheBreakpointKeepsTheScreenItsFocusAndTheNavigation) {
    AppDestination form = plain("Form", AppIcon::pointOfSale);
    // Swaps the label screen for a text field, as the test needs something that can take the focus
    // and keep typed text.
    form.screen = [](QWidget* parent) {
        auto* field = new QLineEdit(parent);
        field->setObjectName(QStringLiteral("screen:Form"));
        return static_cast<QWidget*>(field);
    };
    auto* shell = mount(new AppShell(container(), {form, plain("Two", AppIcon::inventory)}));
    resizeWindow(900);
    // The buttons themselves are kept, not their texts. Comparing this list with a later one
    // therefore proves that the same objects are still in use.
    const QList<QAbstractButton*> rail =
        visible<QAbstractButton>(QStringLiteral("railDestination"));
    auto* field = qobject_cast<QLineEdit*>(shell->currentScreen());
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("ab"));
    resizeWindow(600);
    EXPECT_FALSE(shell->usesRail());
    // Types into whatever has the focus now instead of into the field directly. Had the focus gone
    // elsewhere, the field would still read "ab".
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("c"));
    EXPECT_EQ(shell->currentScreen(), field);
    EXPECT_EQ(field->text(), "abc");
    resizeWindow(900);
    EXPECT_EQ(visible<QAbstractButton>(QStringLiteral("railDestination")), rail);
}

// The rail paints with the container's theme and keeps its items when the theme switches.
TEST_F(ShellTest, TheRailFollowsTheThemeOfItsContainer) {
    auto* shell = mount(new AppShell(
        container(), {plain("One", AppIcon::pointOfSale), plain("Two", AppIcon::inventory)}));
    resizeWindow(900);
    auto* rail = shell->findChild<QWidget*>(QStringLiteral("appSideRail"));
    ASSERT_NE(rail, nullptr);
    const QPointer<QAbstractButton> item =
        visible<QAbstractButton>(QStringLiteral("railDestination"))[0];
    // A point 2 px from the left and near the bottom, where the test expects the bare rail surface
    // and not an item.
    const QPoint corner(2, rail->height() - 2);
    EXPECT_EQ(hex(pixelAt(rail, corner)), hex(AppTheme::light().colorScheme.surfaceContainerLow));
    // The switch goes through the container's provider and no events are pumped after it, so the
    // rail must have the new colours as soon as it is next rendered.
    notifierOf(container(), appThemeProvider).set(AppTheme::dark());
    EXPECT_EQ(hex(pixelAt(rail, corner)), hex(AppTheme::dark().colorScheme.surfaceContainerLow));
    EXPECT_FALSE(item.isNull());
}

TEST_F(ShellTest, LeavingADestinationDestroysItsScreen) {
    auto* shell = mount(new AppShell(
        container(), {plain("One", AppIcon::pointOfSale), plain("Two", AppIcon::inventory)}));
    QPointer<QWidget> first = shell->currentScreen();
    ASSERT_NE(first, nullptr);
    click(visible<QAbstractButton>(QStringLiteral("railDestination"))[1]);
    // click() pumps events and delivers deferred deletions, so a screen released with deleteLater
    // is gone by now as well.
    EXPECT_EQ(first, nullptr);
    // Searches hidden widgets too, which rules out a screen that was put aside instead of
    // destroyed.
    EXPECT_EQ(window_->findChildren<QLabel*>(QStringLiteral("screen:One")).size(), 0);
    click(visible<QAbstractButton>(QStringLiteral("railDestination"))[0]);
    EXPECT_NE(shell->currentScreen(), nullptr);
    EXPECT_EQ(shell->currentScreen()->objectName(), "screen:One");  // built afresh
}

// A list of the same places, as the role shell gives on every rebuild, keeps the items and
// shows their new labels and badges.
TEST_F(ShellTest, ANewListOfTheSamePlacesKeepsTheItemsAndShowsTheirNewTexts) {
    // The new list keeps the count and the icons and changes just labels and a badge. The item
    // pointers must survive that, while a third place has to add an item.
    auto* shell = mount(new AppShell(
        container(), {plain("One", AppIcon::pointOfSale), plain("Two", AppIcon::inventory)}));
    const QList<QAbstractButton*> rail =
        visible<QAbstractButton>(QStringLiteral("railDestination"));
    AppDestination counted = plain("Deux", AppIcon::inventory);
    counted.badgeCount = 3;
    shell->setDestinations({plain("Un", AppIcon::pointOfSale), counted});
    EXPECT_EQ(visible<QAbstractButton>(QStringLiteral("railDestination")), rail);
    // The button text is the label alone: the second item reads "Deux" although its badge count is
    // 3.
    EXPECT_EQ(labels(QStringLiteral("railDestination")), (QStringList{"Un", "Deux"}));
    shell->setDestinations({plain("Un", AppIcon::pointOfSale), plain("Deux", AppIcon::inventory),
                            plain("Trois", AppIcon::receiptLong)});
    QCoreApplication::processEvents();  // new items show once the loop runs
    EXPECT_EQ(labels(QStringLiteral("railDestination")), (QStringList{"Un", "Deux", "Trois"}));
}

TEST_F(ShellTest, AShorterListBringsTheFirstDestinationBackOnlyWhenNeeded) {
    auto* shell = mount(new AppShell(
        container(), {plain("One", AppIcon::pointOfSale), plain("Two", AppIcon::inventory),
                      plain("Three", AppIcon::receiptLong)}));
    shell->selectIndex(1);
    // Index 1 exists in the new list, so the selection stays at 1, but the screen is now the one
    // of the new second destination.
    shell->setDestinations({plain("A", AppIcon::dashboard), plain("B", AppIcon::soupKitchen)});
    EXPECT_EQ(shell->selectedIndex(), 1);  // still in range: it stays
    EXPECT_EQ(shell->currentScreen()->objectName(), "screen:B");
    // Index 1 is past the end of a list of one, so the selection falls back to 0.
    shell->setDestinations({plain("Only", AppIcon::pointOfSale)});
    EXPECT_EQ(shell->selectedIndex(), 0);
    EXPECT_EQ(shell->currentScreen()->objectName(), "screen:Only");
}

// Zero and negative counts give an empty text, so there is no badge to draw. 99 is the last number
// written out; from 100 on it reads "99+".
TEST_F(ShellTest, BadgesCountUpTo99) {
    const std::pair<int, const char*> cases[] = {{0, ""},    {-3, ""},     {7, "7"},
                                                 {99, "99"}, {100, "99+"}, {250, "99+"}};
    for (const auto& [count, text] : cases) EXPECT_EQ(AppShell::badgeText(count), text) << count;
}

// Follows a destination marked for the More menu through both layouts: behind the More item in the
// bar, and as an ordinary item in the rail.
TEST_F(ShellTest, ADestinationInTheMoreMenuSitsBehindTheMoreItemOnNarrowWindows) {
    resizeWindow(600);
    auto* shell = mount(new AppShell(
        container(), {plain("One", AppIcon::pointOfSale), plain("Two", AppIcon::inventory),
                      plain("Extra", AppIcon::dashboard, true)}));
    EXPECT_EQ(labels(QStringLiteral("barDestination")), (QStringList{"One", "Two"}));
    auto* more = find<QAbstractButton>(QStringLiteral("barMoreItem"));
    ASSERT_NE(more, nullptr);
    // The first destination is selected and has its own bar item, so More is not marked yet.
    EXPECT_FALSE(more->isChecked());
    click(more);
    ASSERT_NE(shell->moreSheet(), nullptr);
    auto* tile =
        shell->moreSheet()->findChild<QAbstractButton*>(QStringLiteral("moreDestinationTile"));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->text(), "Extra");
    // The label is painted between 56 px for the icon and 56 for the chevron; the sheet
    // leaves it that room.
    QFont label = container().read(appThemeProvider).textTheme.titleSmall.font();
    // Measured in bold, so the room is checked against the heavier form of the label.
    label.setBold(true);
    // Takes both 56 px margins off: a tile 300 px wide leaves 188 px for the text.
    EXPECT_GE(tile->width() - 2 * 56, QFontMetrics(label).horizontalAdvance(tile->text()))
        << tile->width();
    click(tile);
    // The index counts in the full list given to the shell, so the one tile in the sheet is 2, not
    // 0.
    EXPECT_EQ(shell->selectedIndex(), 2);
    // The More item now stands for the selected destination, and no bar item may be marked beside
    // it. It is looked up again, so the check does not rely on the earlier button still existing.
    EXPECT_TRUE(find<QAbstractButton>(QStringLiteral("barMoreItem"))->isChecked());
    for (QAbstractButton* item : visible<QAbstractButton>(QStringLiteral("barDestination")))
        EXPECT_FALSE(item->isChecked());
    resizeWindow(900);
    EXPECT_EQ(labels(QStringLiteral("railDestination")), (QStringList{"One", "Two", "Extra"}));
}

TEST_F(ShellTest, TheAccountMenuNamesTheMemberAndTakesNoSpaceWithoutOne) {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    // Without margins the title can be exactly as wide as the bar. Any space kept for the hidden
    // button would make it narrower.
    row->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("Title"));
    row->addWidget(title, 1);
    auto* button = new StaffAccountMenuButton(container());
    row->addWidget(button);
    mount(bar);
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(title->width(), bar->width());  // the title has the whole bar

    // The name is in lower case on purpose for the checks below: the menu shows it unchanged,
    // while the avatar's letter is the capital "A".
    await(session().login(member(StaffRole::admin, QStringLiteral("ada lovelace"))));
    pump();
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->button()->toolTip(), "Account");
    button->openMenu();
    QMenu* menu = button->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->findChild<QLabel*>(QStringLiteral("accountMenuName"))->text(), "ada lovelace");
    EXPECT_EQ(menu->findChild<QLabel*>(QStringLiteral("accountMenuRole"))->text(), "admin");
    EXPECT_EQ(menu->findChild<QWidget*>(QStringLiteral("accountMenuAvatar"))->accessibleName(),
              "A");
    QStringList rows;
    for (QAction* action : menu->actions()) {
        rows << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    // The first entry has an empty action text and is followed by a separator, written here as
    // "-".
    EXPECT_EQ(rows, (QStringList{"", "-", "Profile", "Sign out"}));

    // Profile opens the profile page over the window; its back button closes it.
    menu->findChild<QAction*>(QStringLiteral("accountMenuProfile"))->trigger();
    pump();
    auto* profile = find<StaffProfileScreen>(QStringLiteral("staffProfileScreen"));
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->page()->title(), "Profile");
    click(profile->page()->backButton());
    EXPECT_EQ(find(QStringLiteral("staffProfileScreen")), nullptr);
    // Closing the profile page leaves the session as it was.
    EXPECT_TRUE(signedIn().has_value());
}

}  // namespace

// The catalogue's Restock opens the inventory feature's own screen, handed in by the shell.
TEST_F(ShellTest, TheProductsDestinationsRestockOpensTheStockAdjustmentScreen) {
    await(session().login(member(StaffRole::admin)));
    auto* list = qobject_cast<ProductsListScreen*>(
        mount(createProductsListScreen(container(), window_.get())));
    ASSERT_NE(list, nullptr);
    // Clicked without the fixture's pump, because pumpUntil below runs the events until the page
    // turns up.
    list->restockButton()->click();
    QWidget* page = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        // Searched from the window and not from the list, since the page need not be a child of
        // the list. The result is stored for the checks after the wait.
        page = list->window()->findChild<QWidget*>(QStringLiteral("stockAdjustmentScreen"));
        return page != nullptr;
    }));
    // A placeholder could carry the expected object name too, so its type is ruled out separately.
    EXPECT_EQ(qobject_cast<PlaceholderPage*>(page), nullptr);
    // The stock screens have the account menu the other screens have.
    auto* slot = page->findChild<AppBarAccountSlot*>();
    ASSERT_NE(slot, nullptr);
    EXPECT_NE(qobject_cast<StaffAccountMenuButton*>(slot->content()), nullptr);
}

// In every language the rail's labels, the selected one in bold, fit their items: a long one
// takes a second line instead of losing its end.
TEST_F(ShellTest, TheRailsLabelsFitInEveryLanguageEvenWhenSelected) {
    for (const char* code : {"ar", "de", "en", "es", "fr", "pt"}) {
        SCOPED_TRACE(code);
        const auto texts = lookupAppLocalizations(QLocale(QLatin1String(code)));
        // Takes the labels straight from one language's texts, so the app's own locale stays
        // untouched. `texts` lives until the end of the pass.
        auto* shell = mount(new AppShell(container(), RoleBasedShellTestAccess::destinationsFor(
                                                          StaffRole::admin, *texts, container())));
        QFont bold = container().read(appThemeProvider).textTheme.labelMedium.font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        for (QAbstractButton* item : visible<QAbstractButton>(QStringLiteral("railDestination"))) {
            // The item tells its own place in the destination list, so the loop does not depend on
            // the search order. The buttons were collected before the loop, so selecting one must
            // not replace the others.
            shell->selectIndex(item->property("destinationIndex").toInt());
            QCoreApplication::processEvents();
            // The height of 1000 is just ample room, so that the text wraps by width and its full
            // height comes back.
            const QRect room(0, 0, item->width() - 4, 1000);
            const QRect needed = metrics.boundingRect(room, Qt::TextWordWrap, item->text());
            // Wrapping breaks between words, so a single word that is too long sticks out
            // sideways. This check catches it where the line count would not.
            EXPECT_LE(needed.width(), room.width()) << item->text().toStdString();
            EXPECT_LE(needed.height(), 2 * metrics.lineSpacing()) << item->text().toStdString();
            // The label starts under the 38 px indicator and must end inside the item.
            EXPECT_LE(38 + 4 + needed.height(), item->height()) << item->text().toStdString();
        }
        // Removed before the next language, or visible() would also return this shell's rail
        // items.
        delete shell;
    }
}

namespace {

// The darkest pixel of the widget's text, compared by lightness: the colour the text is drawn in.
QColor inkOf(QWidget* widget) {
    const QImage image = renderWidget(widget);
    QColor ink = Qt::white;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Higher saturation wins, and lightness decides just between equals. On white, which
            // has saturation 0, grey text gives its darkest pixel and coloured text its purest
            // one. Blended edge pixels lose: half-covered pure red is (255, 128, 128) with
            // saturation of about 0.5 against 1. An image that is all white returns white.
            if (c.saturationF() > ink.saturationF() ||
                (c.saturationF() == ink.saturationF() && c.lightnessF() < ink.lightnessF())) {
                ink = c;
            }
        }
    }
    return ink;
}

// A label inside a button draws in the button's text colour unless its tone sets that too.
TEST_F(ShellTest, SignOutIsDrawnInTheErrorColour) {
    auto* button = new StaffAccountMenuButton(container());
    mount(button);
    await(session().login(member(StaffRole::admin)));
    pump();
    button->openMenu();
    pump();
    QMenu* menu = button->menu();
    ASSERT_NE(menu, nullptr);
    const QColor error = container().read(appThemeProvider).colorScheme.error;
    QLabel* signOut = nullptr;
    // The label is found by its English text, which holds because the fixture starts in English.
    for (QLabel* label : menu->findChildren<QLabel*>()) {
        if (label->text() == QLatin1String("Sign out")) signOut = label;
    }
    ASSERT_NE(signOut, nullptr);
    // The palette shows which colour the label is set to use; the rendered pixels below show that
    // it is really painted with it.
    EXPECT_EQ(hex(signOut->palette().color(signOut->foregroundRole())), hex(error));
    EXPECT_EQ(hex(inkOf(signOut)), hex(error));
}

}  // namespace

namespace {

// Right to left the header reads from the right: the avatar first, then the name and the role
// on the right under each other.
TEST_F(ShellTest, RightToLeftTheAccountMenuHeaderStartsAtTheRight) {
    // Set before the button is made, so that the menu is laid out this way from the start. The
    // direction belongs to the whole application; the fixture's TearDown resets it too, even if an
    // ASSERT leaves the test early.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    auto* button = new StaffAccountMenuButton(container());
    mount(button);
    await(session().login(member(StaffRole::admin, QStringLiteral("Ada Lovelace"))));
    pump();
    button->openMenu();
    pump();
    QMenu* menu = button->menu();
    ASSERT_NE(menu, nullptr);
    auto* avatar = menu->findChild<QWidget*>(QStringLiteral("accountMenuAvatar"));
    auto* name = menu->findChild<QLabel*>(QStringLiteral("accountMenuName"));
    auto* role = menu->findChild<QLabel*>(QStringLiteral("accountMenuRole"));
    ASSERT_TRUE(avatar && name && role);
    EXPECT_EQ(menu->layoutDirection(), Qt::RightToLeft);
    EXPECT_GT(avatar->x(), name->x());
    // A label without an absolute alignment aligns by the direction of its own text, so a
    // Latin name would keep to the left.
    for (QLabel* label : {name, role}) {
        // Works out the side the text really lands on. An absolute alignment counts as it is; any
        // other is resolved by the direction of the label's own text. For "Ada Lovelace" a plain
        // AlignLeft stays left and fails, whereas AlignRight with AlignAbsolute passes.
        const Qt::Alignment a = label->alignment();
        const Qt::Alignment side =
            a & Qt::AlignAbsolute
                ? a
                : QStyle::visualAlignment(
                      label->text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, a);
        EXPECT_TRUE(side & Qt::AlignRight) << label->text().toStdString();
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

}  // namespace

namespace {

// In the restaurant flavour the rail names the catalogue as its dashboard tile does.
TEST_F(ShellTest, TheRestaurantRailSaysMenuItemsLikeItsTile) {
    // English is looked up directly, so the expected words do not depend on the app's current
    // language.
    const std::unique_ptr<AppLocalizations> english = lookupAppLocalizations(QLocale("en"));
    QStringList labels;
    for (const AppDestination& d : RoleBasedShellTestAccess::restaurantDestinationsFor(
             StaffRole::admin, *english, container())) {
        labels << d.label;
    }
    EXPECT_TRUE(labels.contains("Menu items")) << labels.join(", ").toStdString();
    // The catalogue must be renamed, not listed a second time under its retail name.
    EXPECT_FALSE(labels.contains("Products"));
}

}  // namespace
