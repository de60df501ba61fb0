/*
 * Runs the staff list, the add and edit dialog, the role picker, the PIN fields, the profile
 * screen and the account menu against a stored business. Most tests sign a member in, mount a
 * screen, act through its widgets and then compare the texts shown with the rows in staff_users.
 * Saving and session changes finish later, so tests wait on a notice, on a dialog closing or on
 * the session before they read the result. The layout tests repeat the same screens in several
 * languages and look for cut or overflowing text.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include "backoffice_screen_fixture.h"
#include "features/staff/domain/staff_list_filter.h"
#include "features/staff/presentation/pin_field.h"
#include "features/staff/presentation/staff_management_screen.h"
#include "features/staff/presentation/staff_profile_screen.h"
#include "features/staff/presentation/upsert_staff_dialog.h"
#include "l10n/app_localizations_scope.h"
#include "shared/app_error_panel.h"
#include "shared/avatar.h"
#include "shared/busy_button.h"
#include "shared/management_page.h"
#include "shared/ui_motion.h"
#include "shell/staff_account_menu_button.h"
#include "support/ui/cut_texts.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_provider.h"

namespace {

class StaffScreensTest : public BackofficeScreenFixture {
protected:
    StaffManagementScreen* openStaff(int width = 1280) {
        return mount(new StaffManagementScreen(*container), width);
    }
    StaffProfileScreen* openProfile() { return mount(new StaffProfileScreen(*container)); }
    // Without a member the add dialog opens, with one the edit dialog. The result is nullptr when
    // no staff dialog is open after the pump, so most callers assert on it first.
    UpsertStaffDialog* openDialog(StaffManagementScreen* screen,
                                  std::optional<StaffEntity> member = std::nullopt) {
        if (member) {
            screen->showEditDialog(*member);
        } else {
            screen->showAddDialog(business);
        }
        pump();
        return dialog<UpsertStaffDialog>();
    }
    // Fills the three text fields and leaves the role as it is, so a test that needs another role
    // picks its tile separately.
    void fill(UpsertStaffDialog* d, const QString& name, const QString& pin,
              const QString& confirmation) {
        d->nameField()->setText(name);
        d->pinField()->setText(pin);
        d->confirmField()->setText(confirmation);
    }
    int64_t staffCount() { return scalar(QStringLiteral("SELECT COUNT(*) FROM staff_users")); }
    // Asks the repository whether the PIN fits this very member, passing the id along so that
    // another member with the same PIN is no match. It uses just the id and the business of the
    // entity, so a copy taken before a rename still works.
    bool verifies(const StaffEntity& member, const QString& pin) {
        return await(container->read(staffRepositoryProvider)
                         ->verifyPin(member.businessId, pin, member.id))
            .has_value();
    }
};

// In an Arabic window an empty search field waits with its caret at the right, where the
// Arabic typed into it starts.
TEST_F(StaffScreensTest, ArabicSearchFieldsPutTheCaretAtTheRight) {
    addBusiness();
    signIn(addStaff("Ada", StaffRole::admin));
    // Texts and direction are two settings: the scope supplies the Arabic texts, the next line
    // turns the layout around. Both are in place before the screen is mounted.
    new AppLocalizationsScope({QLocale(QStringLiteral("ar"))}, window.get());
    window->setLayoutDirection(Qt::RightToLeft);
    auto* screen = openStaff();
    QLineEdit* search = screen->searchField();
    // isVisibleTo asks whether the field would show if the screen did, which does not depend on
    // the window itself being shown.
    ASSERT_TRUE(search->isVisibleTo(screen));
    search->setFocus();
    pump();
    // The rectangle is in the field's own coordinates, so it can be compared with half the field's
    // width: in a field 300 px wide the caret's centre must lie beyond 150.
    const QRect caret = search->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_GT(caret.center().x(), search->width() / 2) << caret.x() << " of " << search->width();
}

// The PIN captions are Arabic with hamza above and below the letters, which the fallback
// font draws past the line it declares.
TEST_F(StaffScreensTest, ArabicPinCaptionsKeepTheirMarksAboveAndBelow) {
    addBusiness();
    signIn(addStaff("Ada", StaffRole::admin));
    new AppLocalizationsScope({QLocale(QStringLiteral("ar"))}, window.get());
    window->setLayoutDirection(Qt::RightToLeft);
    auto* profile = openProfile();
    auto* pinPanel = profile->findChild<QWidget*>(QStringLiteral("profilePinPanel"));
    ASSERT_NE(pinPanel, nullptr);
    // The helper returns the texts it finds cut, so comparing with an empty list prints the
    // offending captions on a failure.
    EXPECT_EQ(lettersCutAtTopOrBottom(pinPanel), QStringList());

    UpsertStaffDialog* d = openDialog(openStaff());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(lettersCutAtTopOrBottom(d), QStringList());
}

// The title and the counts' pills wrap inside the 340 px side column where they are long.
TEST_F(StaffScreensTest, TheSideColumnKeepsItsTitleAndPillsWithinItsWidth) {
    addBusiness();
    signIn(addStaff("Ada", StaffRole::admin));
    for (const char* code : {"en", "de", "ar", "fr"}) {
        SCOPED_TRACE(code);
        // A new window for each language drops the previous one along with its locale scope and
        // its direction, so right-to-left from "ar" does not carry over to "fr".
        window = std::make_unique<QWidget>();
        new AppLocalizationsScope({QLocale(QLatin1String(code))}, window.get());
        if (QLatin1String(code) == QLatin1String("ar")) window->setLayoutDirection(Qt::RightToLeft);
        auto* screen = openStaff(1280);
        auto* column = screen->findChild<QScrollArea*>(QStringLiteral("staffSideColumn"));
        ASSERT_NE(column, nullptr);
        ASSERT_TRUE(column->isVisibleTo(screen));
        // Content no wider than the viewport leaves nothing to scroll sideways.
        EXPECT_LE(column->widget()->width(), column->viewport()->width());
        for (const char* name : {"staffTotalPill", "staffActivePill", "staffDisabledPill"}) {
            auto* pill = screen->findChild<QWidget*>(QLatin1String(name));
            ASSERT_NE(pill, nullptr) << name;
            // The pill's top left corner is mapped into the viewport and joined with its own size.
            // contains() then fails if the pill sticks out on any side, the bottom included.
            const QRect at(pill->mapTo(column->viewport(), QPoint()), pill->size());
            EXPECT_TRUE(column->viewport()->rect().contains(at)) << name;
        }
        // Deleted while its window still exists; a deleted child widget leaves its parent, so the
        // window replaced in the next round does not delete it again.
        delete screen;
    }
}

// Adding and editing, in every language: the long captions, hints and button labels fit the
// 440 px dialog, and its body needs no sideways room.
TEST_F(StaffScreensTest, TheStaffDialogKeepsItsTextsWholeInEveryLanguage) {
    addBusiness();
    const StaffEntity ada = addStaff("Ada", StaffRole::admin);
    signIn(ada);
    for (const char* code : {"en", "de", "ar"}) {
        SCOPED_TRACE(code);
        window = std::make_unique<QWidget>();
        new AppLocalizationsScope({QLocale(QLatin1String(code))}, window.get());
        if (QLatin1String(code) == QLatin1String("ar")) window->setLayoutDirection(Qt::RightToLeft);
        auto* screen = openStaff();
        // The empty optional opens the add dialog, the other one the edit dialog for Ada. Their
        // captions and hints can differ, so both are measured.
        for (const std::optional<StaffEntity>& member :
             {std::optional<StaffEntity>(), std::optional(ada)}) {
            SCOPED_TRACE(member ? "edit" : "add");
            UpsertStaffDialog* d = openDialog(screen, member);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(cutTexts(d), QStringList());
            auto* body = d->findChild<QScrollArea*>();
            ASSERT_NE(body, nullptr);
            EXPECT_LE(body->widget()->width(), body->viewport()->width());
            // The dialog goes before the next one opens, so that the lookup in openDialog cannot
            // return the old one.
            delete d;
            pump();
        }
        delete screen;
    }
}

TEST_F(StaffScreensTest, OnlyAnAdministratorIsOfferedTheStaff) {
    addBusiness();
    auto* screen = openStaff();
    EXPECT_EQ(shownText(screen, "staffNoBusinessText"), "No business selected.");  // nobody in
    // The screen stays mounted while the session moves from role to role, so each signIn has to
    // refresh the refusal in place.
    for (StaffRole role :
         {StaffRole::manager, StaffRole::cashier, StaffRole::waiter, StaffRole::kitchen}) {
        signIn(addStaff(staffRoleName(role), role));
        EXPECT_EQ(shownText(screen, "staffRefusedText"), "Only administrators can manage staff.")
            << staffRoleName(role).toStdString();
        EXPECT_EQ(screen->findChild<ManagementPage*>("staffRefusedPage")->title(),
                  "Staff management");
        // Refusing is more than a text: the list holds no names for these roles either.
        EXPECT_TRUE(screen->listedNames().isEmpty());
    }
    signIn(addStaff("Ada", StaffRole::admin));
    EXPECT_EQ(shownText(screen, "staffRefusedText"), "");
    EXPECT_EQ(screen->adminPage()->floatingButton()->text(), "Add staff");
}

TEST_F(StaffScreensTest, TheListSortsByCodeUnitsAndFiltersByNameRoleAndState) {
    addBusiness();
    const StaffEntity ada = addStaff("Ada", StaffRole::admin);
    addStaff("bella", StaffRole::cashier);
    addStaff("Zoe", StaffRole::cashier);
    addStaff("Carl", StaffRole::manager, "1234", /*active=*/false);
    addStaff("Dora", StaffRole::kitchen, "1234", /*active=*/false);
    signIn(ada);
    auto* screen = openStaff();
    // Every capitalised name before the lower-case one.
    EXPECT_EQ(screen->listedNames(), QStringList({"Ada", "Carl", "Dora", "Zoe", "bella"}));
    // Five rows are stored, three active (Ada, bella, Zoe) and two disabled (Carl, Dora).
    EXPECT_EQ(screen->findChild<QLabel*>("staffTotalPill")->text(), "Total: 5");
    EXPECT_EQ(screen->findChild<QLabel*>("staffActivePill")->text(), "Active: 3");
    EXPECT_EQ(screen->findChild<QLabel*>("staffDisabledPill")->text(), "Disabled: 2");

    struct Case {
        const char* search;
        QStringList names;
    };
    const Case cases[] = {
        {"cash", {"Zoe", "bella"}},  // the stored role name
        {"  BELL ", {"bella"}},      // trimmed, any case
        {"Kassierer", {}},           // a translated role label is no role name
        {"", {"Ada", "Carl", "Dora", "Zoe", "bella"}},
    };
    // One field runs through the cases without being cleared between them, so each search must
    // start from the whole staff and not from the previous matches. The last, empty search brings
    // back five names.
    for (const Case& c : cases) {
        screen->searchField()->setText(QString::fromUtf8(c.search));
        // Read straight after setText with no pump between: the list has to be filtered by the
        // time the call returns.
        EXPECT_EQ(screen->listedNames(), c.names) << c.search;
    }
    screen->searchField()->setText("Kassierer");
    EXPECT_EQ(shownText(screen, "staffEmptyText"), "No staff match your search/filter.");

    screen->searchField()->clear();
    // A switch in the app's look, as on every other screen, not a plain check box.
    EXPECT_EQ(screen->showDisabledSwitch()->property(kAppRoleProperty).toString(), "switch");
    screen->showDisabledSwitch()->setChecked(false);
    EXPECT_EQ(screen->listedNames(), QStringList({"Ada", "Zoe", "bella"}));
    // The pills count the whole staff, not the filtered list, so hiding the disabled members
    // leaves this at 2.
    EXPECT_EQ(screen->findChild<QLabel*>("staffDisabledPill")->text(), "Disabled: 2");
    // Carl matches by name but is disabled and hidden by the switch: a card has to pass both
    // filters to be listed.
    screen->searchField()->setText("carl");
    EXPECT_TRUE(screen->listedNames().isEmpty());
}

TEST_F(StaffScreensTest, ABusinessWithoutStaffSaysSoAndCardsShowTheirLetters) {
    addBusiness();
    StaffEntity admin;
    admin.id = generateUuid();  // signed in from elsewhere; the business has no rows
    admin.businessId = business;
    admin.displayName = "Ada";
    admin.role = StaffRole::admin;
    signIn(admin);
    // At 800 px the screen takes its narrow layout; the resize to 1280 further down brings the
    // wide one.
    auto* screen = openStaff(800);
    EXPECT_FALSE(screen->isWideLayout());
    EXPECT_EQ(shownText(screen, "staffEmptyText"),
              "No staff members yet. Add your first team member.");

    const StaffEntity lower = addStaff("mira", StaffRole::cashier);
    const StaffEntity blank = addStaff("", StaffRole::cashier);
    // Both rows are added after the screen was mounted, so the open list has to pick them up by
    // itself.
    settle();
    EXPECT_EQ(screen->cardFor(lower.id)->avatar()->initials(), "M");
    // A blank name has no first letter, so the avatar shows a question mark instead of staying
    // empty.
    EXPECT_EQ(screen->cardFor(blank.id)->avatar()->initials(), "?");
    EXPECT_EQ(screen->cardFor(lower.id)->findChild<QLabel*>("staffRole")->text(), "Cashier");
    resize(screen, 1280);
    EXPECT_TRUE(screen->isWideLayout());
    // The empty name sorts before "mira" and is still listed.
    EXPECT_EQ(screen->listedNames(), QStringList({"", "mira"}));
}

TEST_F(StaffScreensTest, AnAdminCannotDisableTheirOwnAccount) {
    addBusiness();
    const StaffEntity ada = addStaff("Ada", StaffRole::admin);
    const StaffEntity ben = addStaff("Ben", StaffRole::admin);
    signIn(ada);
    auto* screen = openStaff();
    EXPECT_FALSE(screen->cardFor(ada.id)->toggleButton()->isEnabled());
    EXPECT_TRUE(screen->cardFor(ben.id)->toggleButton()->isEnabled());
    EXPECT_EQ(screen->cardFor(ada.id)->toggleButton()->text(), "Disable");

    // Called directly, past the disabled button, to reach the check in the screen itself. It has
    // to refuse with a notice before any dialog opens, and the row keeps is_active at 1.
    screen->toggleActive(ada);
    pump();
    EXPECT_EQ(notice(), "You cannot disable your own account.");
    EXPECT_EQ(dialog<QDialog>(), nullptr);
    EXPECT_EQ(scalar("SELECT is_active FROM staff_users WHERE id = ?", {ada.id}), 1);
}

TEST_F(StaffScreensTest, DisablingAndEnablingAskFirst) {
    addBusiness();
    const StaffEntity ada = addStaff("Ada", StaffRole::admin);
    const StaffEntity ben = addStaff("Ben", StaffRole::admin);
    signIn(ada);
    auto* screen = openStaff();

    screen->cardFor(ben.id)->toggleButton()->click();
    pump();
    // answerConfirmation returns the question it answered, so one line checks the wording and
    // declines. The row must then be untouched.
    EXPECT_EQ(answerConfirmation(false), "Are you sure you want to disable Ben?");
    EXPECT_EQ(scalar("SELECT is_active FROM staff_users WHERE id = ?", {ben.id}), 1);

    // Nothing keeps a second administrator: the other one may go.
    screen->cardFor(ben.id)->toggleButton()->click();
    pump();
    answerConfirmation(true);
    // Declining raised no notice, so the first text that appears belongs to this change.
    ASSERT_TRUE(pumpUntil([&] { return !notice().isEmpty(); }));
    EXPECT_EQ(notice(), "Ben disabled.");
    EXPECT_EQ(scalar("SELECT is_active FROM staff_users WHERE id = ?", {ben.id}), 0);
    // The card is looked up again by id after the change, so the check does not depend on the
    // earlier card object being kept.
    EXPECT_EQ(screen->cardFor(ben.id)->toggleButton()->text(), "Enable");
    EXPECT_EQ(screen->cardFor(ben.id)->findChild<QLabel*>("staffStatus")->text(), "Disabled");

    screen->cardFor(ben.id)->toggleButton()->click();
    pump();
    EXPECT_EQ(answerConfirmation(true), "Are you sure you want to enable Ben?");
    // "Ben disabled." may still be showing, so here the wait is for the exact new text and not for
    // just any notice.
    ASSERT_TRUE(pumpUntil([&] { return notice() == "Ben enabled."; }));
    EXPECT_EQ(scalar("SELECT is_active FROM staff_users WHERE id = ?", {ben.id}), 1);
}

// The dialog opens in its name field: the first letters typed are the name's.
TEST_F(StaffScreensTest, TheDialogOpensInItsNameField) {
    addBusiness();
    signIn(addStaff("Ada", StaffRole::admin));
    auto* screen = openStaff();
    UpsertStaffDialog* d = openDialog(screen);
    ASSERT_NE(d, nullptr);
    // QApplication::focusWidget() is null while no window of the application is active, so the
    // dialog is activated before its focus is checked.
    QApplication::setActiveWindow(d);
    ASSERT_TRUE(pumpUntil([&] { return QApplication::focusWidget() != nullptr; }));
    EXPECT_EQ(QApplication::focusWidget(), d->nameField());
    // The keys go to whichever widget has the focus, not to the name field by name, so they arrive
    // there only if the dialog put the focus there.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Jane"));
    EXPECT_EQ(d->nameField()->text(), "Jane");
}

TEST_F(StaffScreensTest, TheDialogChecksNameThenPinLengthThenMatchThenPresence) {
    addBusiness();
    const StaffEntity ada = addStaff("Ada", StaffRole::admin);
    signIn(ada);
    auto* screen = openStaff();
    UpsertStaffDialog* d = openDialog(screen);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->role(), StaffRole::cashier);
    EXPECT_TRUE(d->rolePicker()->tileFor(StaffRole::cashier)->isChecked());
    EXPECT_EQ(d->rolePicker()->choices().size(), 3u);  // retail: no waiter or kitchen

    struct Case {
        const char* name;
        const char* pin;
        const char* confirmation;
        const char* warning;
    };
    // Each case shows which check speaks first. The first row has a blank name and a two-digit
    // PIN, and the name is reported. In the fourth the PIN is empty but its confirmation is not,
    // so the length is reported; "PIN is required" needs both fields empty.
    const Case cases[] = {
        {"  ", "12", "", "Enter a display name"},
        {"Jane", "123", "123", "PIN must be 4-8 digits"},
        {"Jane", "1234", "", "PINs do not match"},
        {"Jane", "", "1234", "PIN must be 4-8 digits"},
        {"Jane", "", "", "PIN is required for new staff"},
    };
    for (const Case& c : cases) {
        fill(d, c.name, c.pin, c.confirmation);
        d->saveButton()->click();
        pump();
        EXPECT_EQ(notice(), c.warning) << c.name << "/" << c.pin << "/" << c.confirmation;
        // A refused form must not start saving, or the next case would meet a dialog that is busy.
        EXPECT_FALSE(d->isSaving());
    }
    // Ada alone: none of the five attempts wrote a row.
    EXPECT_EQ(staffCount(), 1);
    EXPECT_TRUE(d->isVisible());
}

// Choosing a role blends the tiles' looks over 180 ms: the new tile is not selected-looking
// at once, and both tiles reach their new look in the end.
TEST_F(StaffScreensTest, ChoosingARoleBlendsTheTilesOver180Milliseconds) {
    // The blend is what this test watches, so motion has to be on before the dialog is built.
    setMotionEnabled(true);
    addBusiness();
    const StaffEntity ada = addStaff("Ada", StaffRole::admin);
    signIn(ada);
    UpsertStaffDialog* d = openDialog(openStaff());
    ASSERT_NE(d, nullptr);
    RolePicker* picker = d->rolePicker();
    // The 60 seconds are an upper limit for a slow machine; qWaitFor returns as soon as the
    // condition holds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->isVisible(); }, 60000));
    EXPECT_EQ(picker->shownSelection(StaffRole::cashier), 1.0);
    EXPECT_EQ(picker->shownSelection(StaffRole::manager), 0.0);
    // The look of an unselected tile, taken before the click. The cashier tile must end with
    // exactly this style once it has lost the selection, which works because unselected tiles look
    // alike.
    const QString resting = picker->tileFor(StaffRole::manager)->styleSheet();

    picker->tileFor(StaffRole::manager)->click();
    // The choice itself changes at once and just the look lags behind, so saving in the middle of
    // the blend would already use the new role.
    EXPECT_TRUE(picker->tileFor(StaffRole::manager)->isChecked());
    EXPECT_LT(picker->shownSelection(StaffRole::manager), 1.0) << "not at once";
    EXPECT_GT(picker->shownSelection(StaffRole::cashier), 0.0) << "not at once";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Exact comparison is meant here: the blend has to land on 1.0 and 0.0, not merely
            // close to them.
            return picker->shownSelection(StaffRole::manager) == 1.0 &&
                   picker->shownSelection(StaffRole::cashier) == 0.0;
        },
        60000));
    // HexArgb writes the colour as #AARRGGBB. The search in the style sheet below matches only if
    // the tile writes its colour in the same form.
    const QString primary =
        container->read(appThemeProvider).colorScheme.primary.name(QColor::HexArgb);
    EXPECT_TRUE(picker->tileFor(StaffRole::manager)->styleSheet().contains(primary));
    EXPECT_EQ(picker->tileFor(StaffRole::cashier)->styleSheet(), resting);
}

TEST_F(StaffScreensTest, PinFieldsKeepOnlyTheFirstEightDigits) {
    PinField field(AppTheme::light().colorScheme);
    QTest::keyClicks(&field, "12a3b");
    EXPECT_EQ(field.text(), "123");
    field.clear();
    field.insert("98-76 54x3210");  // a paste: the digits stay, the ninth is dropped
    EXPECT_EQ(field.text(), "98765432");
    // A full field ignores further digits instead of pushing out the first ones.
    QTest::keyClicks(&field, "1");
    EXPECT_EQ(field.text(), "98765432");
    EXPECT_EQ(field.echoMode(), QLineEdit::Password);
    // The eye action switches the masked field to plain text; the digits in it are not touched.
    field.eyeAction()->trigger();
    EXPECT_EQ(field.echoMode(), QLineEdit::Normal);
}

TEST_F(StaffScreensTest, AddingAndEditingWriteTheMemberAndItsPin) {
    addBusiness();
    const StaffEntity ada = addStaff("Ada", StaffRole::admin);
    signIn(ada);
    auto* screen = openStaff();
    UpsertStaffDialog* d = openDialog(screen);
    // The spaces around the name are trimmed on saving, so it is listed and stored as "Jane
    // Smith".
    fill(d, "  Jane Smith ", "5678", "5678");
    d->rolePicker()->tileFor(StaffRole::manager)->click();
    d->saveButton()->click();
    // The dialog closes once the member is saved, so its disappearance is the signal to go on. The
    // list may follow a little later, hence the settle after it.
    ASSERT_TRUE(pumpUntil([&] { return dialog<UpsertStaffDialog>() == nullptr; }));
    settle();
    EXPECT_EQ(screen->listedNames(), QStringList({"Ada", "Jane Smith"}));
    // The id is made during the save, so the test finds the new row by its name and uses the id
    // from then on, since the name changes below.
    const QString janeId = text("SELECT id FROM staff_users WHERE display_name = 'Jane Smith'");
    EXPECT_EQ(text("SELECT role FROM staff_users WHERE id = ?", {janeId}), "manager");
    EXPECT_EQ(scalar("SELECT is_active FROM staff_users WHERE id = ?", {janeId}), 1);
    // This copy is kept through the rename and the PIN change below; verifies needs just its id
    // and business, which stay the same.
    StaffEntity jane = screen->cardFor(janeId)->member();
    EXPECT_TRUE(verifies(jane, "5678"));

    // Both PIN fields empty: the PIN stays.
    screen->cardFor(janeId)->editButton()->click();
    pump();
    d = dialog<UpsertStaffDialog>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->nameField()->text(), "Jane Smith");
    EXPECT_EQ(d->role(), StaffRole::manager);
    d->nameField()->setText("Jane S.");
    d->saveButton()->click();
    ASSERT_TRUE(pumpUntil([&] { return dialog<UpsertStaffDialog>() == nullptr; }));
    EXPECT_TRUE(verifies(jane, "5678"));
    EXPECT_EQ(text("SELECT display_name FROM staff_users WHERE id = ?", {janeId}), "Jane S.");

    // A new PIN replaces the old one.
    d = openDialog(screen, screen->cardFor(janeId)->member());
    fill(d, "Jane S.", "24680", "24680");
    d->saveButton()->click();
    ASSERT_TRUE(pumpUntil([&] { return dialog<UpsertStaffDialog>() == nullptr; }));
    EXPECT_TRUE(verifies(jane, "24680"));
    // The old PIN has to fail as well, or the new one would merely have been added beside it.
    EXPECT_FALSE(verifies(jane, "5678"));
    // Ada and Jane: both edits updated Jane's row instead of inserting another.
    EXPECT_EQ(staffCount(), 2);
}

TEST_F(StaffScreensTest, TheSessionFollowsTheSignedInMembersStoredRow) {
    addBusiness();
    const StaffEntity ada = addStaff("Ada", StaffRole::admin);
    addStaff("Ben", StaffRole::admin);
    signIn(ada);
    auto* screen = openStaff();

    // Her own role changed here takes effect at once: she is no longer an administrator.
    UpsertStaffDialog* d = openDialog(screen, ada);
    d->nameField()->setText("Ada L.");
    d->rolePicker()->tileFor(StaffRole::manager)->click();
    d->saveButton()->click();
    // The session is an optional, so it is tested before its role is read. It follows the stored
    // row some time after the save, hence the wait.
    ASSERT_TRUE(pumpUntil([&] { return signedIn() && signedIn()->role == StaffRole::manager; }));
    EXPECT_EQ(signedIn()->displayName, "Ada L.");
    // The same screen that was open for the edit now refuses her, without being mounted again.
    EXPECT_EQ(shownText(screen, "staffRefusedText"), "Only administrators can manage staff.");

    // Disabled from another device: signed out.
    await(container->read(staffRepositoryProvider)->setActive(business, false, ada.id));
    ASSERT_TRUE(pumpUntil([&] { return !signedIn().has_value(); }));
    // The stored session id has to go too, not just the session in memory, or a later start could
    // find it again.
    EXPECT_FALSE(store->getString(AuthSessionNotifier::kSessionStaffIdKey).has_value());
    EXPECT_EQ(shownText(screen, "staffNoBusinessText"), "No business selected.");
}

TEST_F(StaffScreensTest, ProfileShowsWhoIsSignedIn) {
    // The first letters of the first two words, in upper case: "ada lovelace king" gives AL and
    // the third word is ignored. Extra spaces do not count as words, and a name without any
    // letters gives a question mark.
    EXPECT_EQ(StaffProfileScreen::initials("  ada   lovelace  king "), "AL");
    EXPECT_EQ(StaffProfileScreen::initials("mira"), "M");
    EXPECT_EQ(StaffProfileScreen::initials("   "), "?");

    // Nobody is signed in yet, so the profile shows its session error. There is no retry button,
    // since the message sends the person to the lock screen.
    auto* profile = openProfile();
    auto* panel = profile->findChild<AppErrorPanel*>("profileSessionError");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->message(), "Session error. Sign in again from the lock screen.");
    EXPECT_EQ(panel->retryButton(), nullptr);
    EXPECT_EQ(profile->page()->title(), "Profile");

    StaffEntity guest;
    // Neither this member nor the business is stored. Name, role and status come from the session
    // itself, and the business line stays empty instead of showing an error.
    guest.id = generateUuid();
    guest.businessId = "no-such-business";
    guest.displayName = "Kim Park";
    guest.role = StaffRole::kitchen;
    signIn(guest);
    EXPECT_EQ(shownText(profile, "profileName"), "Kim Park");
    EXPECT_EQ(shownText(profile, "profileRole"), "Kitchen");
    EXPECT_EQ(profile->avatar()->initials(), "KP");
    EXPECT_EQ(shownText(profile, "profileBusiness"), "");  // no current business
    EXPECT_EQ(shownText(profile, "profileStatus"), "Active");
}

TEST_F(StaffScreensTest, ProfileChangesTheOwnPinAfterProvingTheCurrentOne) {
    addBusiness("Harbour Café");
    const StaffEntity cashier = addStaff("Cara", StaffRole::cashier, "1111");
    signIn(cashier);
    auto* profile = openProfile();
    EXPECT_EQ(shownText(profile, "profileBusiness"), "Harbour Café");

    // One round of the form: fill the three fields, save, wait until saving is over and return the
    // notice. EXPECT_TRUE is used because an ASSERT would return without a value, which a lambda
    // returning text cannot do.
    auto attempt = [&](const char* current, const char* next, const char* confirmation) {
        profile->currentPinField()->setText(current);
        profile->newPinField()->setText(next);
        profile->confirmPinField()->setText(confirmation);
        profile->saveButton()->click();
        EXPECT_TRUE(pumpUntil([&] { return !profile->isSaving(); }));
        pump();
        return notice();
    };
    // The checks run in the order length, match, current PIN. "111" has three digits and is
    // refused for its length, 2222 against 2223 fails to match, and 9999 is well formed but not
    // the stored 1111.
    EXPECT_EQ(attempt("111", "2222", "2222"), "PIN must be 4-8 digits");
    EXPECT_EQ(attempt("1111", "2222", "2223"), "PINs do not match");
    EXPECT_EQ(attempt("9999", "2222", "2222"), "Incorrect PIN");
    EXPECT_EQ(profile->currentPinField()->text(), "9999");  // kept for another try
    EXPECT_TRUE(verifies(cashier, "1111"));

    EXPECT_EQ(attempt("1111", "2222", "2222"), "PIN updated");
    EXPECT_TRUE(verifies(cashier, "2222"));
    EXPECT_FALSE(verifies(cashier, "1111"));
    // After a success the three fields are emptied, unlike after the wrong PIN above, where the
    // entry stayed.
    EXPECT_TRUE(profile->currentPinField()->text().isEmpty());
    EXPECT_TRUE(profile->newPinField()->text().isEmpty());
    EXPECT_TRUE(profile->confirmPinField()->text().isEmpty());
    // Changing the PIN does not end the session.
    EXPECT_EQ(signedIn()->id, cashier.id);
}

TEST_F(StaffScreensTest, TheAccountMenuOpensTheProfile) {
    addBusiness();
    signIn(addStaff("Ada", StaffRole::admin));
    auto* menuButton = mount(new StaffAccountMenuButton(*container), 400, 300);
    menuButton->openMenu();
    pump();
    ASSERT_NE(menuButton->menu(), nullptr);
    // Triggering the action by its object name runs the same command as choosing the entry,
    // without a click on the popup and whatever its label says.
    menuButton->menu()->findChild<QAction*>("accountMenuProfile")->trigger();
    pump();
    // The profile opens inside the same window, so it is found among the window's children.
    auto* profile = window->findChild<StaffProfileScreen*>();
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->isVisible());
    EXPECT_EQ(shownText(profile, "profileName"), "Ada");
    profile->page()->backButton()->click();
    pump();
    // findChild also finds hidden widgets, so nullptr means that going back removed the profile
    // and did not just hide it.
    EXPECT_EQ(window->findChild<StaffProfileScreen*>(), nullptr);
}

}  // namespace
