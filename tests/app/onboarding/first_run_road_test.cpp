/*
 * Walks a person's first run through the session gate: from an empty database through the
 * onboarding wizard to the shell, out by the account menu, and back in with a PIN. The gate
 * changes pages by itself after asynchronous work, so a step first waits for the page and only
 * then looks up the widgets on it. One test clicks its way through, a second fills in the
 * administrator's details with the keyboard alone, and a third saves pictures of the screens
 * without using the gate.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "app/auth/signin_fixture.h"
#include "features/auth/presentation/pin_login_screen.h"
#include "features/business/presentation/onboarding/first_business_onboarding_screen.h"
#include "shell/app_session_gate.h"
#include "shell/app_shell.h"
#include "shell/role_based_shell.h"
#include "shell/staff_account_menu_button.h"
#include "startup/tallymar_app.h"
#include "support/ui/key_bursts.h"
#include "support/ui/shown_theme.h"

namespace {

using Page = AppSessionGate::Page;

class FirstRunRoadTest : public SignInFixture {
protected:
    // Looked up anew on each call, since the gate may not exist yet when the waiting starts.
    AppSessionGate* gate() const { return window_->findChild<AppSessionGate*>(); }
    void waitForPage(Page page) {
        // The page alone is not enough: before the stored session is restored the gate may show a
        // page it is about to leave. A timeout is recorded as a failure, but the calling test goes
        // on.
        EXPECT_TRUE(pumpUntil([&] {
            return gate() != nullptr && gate()->page() == page && gate()->sessionRestored();
        }));
    }
    QPushButton* button(const char* name) const {
        // The wizard uses the name onboardingPrimaryButton on each of its steps, so only a visible
        // button counts.
        for (QPushButton* b : visible<QPushButton>(QString::fromLatin1(name))) return b;
        return nullptr;
    }
    void type(const char* field, const QString& text) {
        auto* edit = find<QLineEdit>(QString::fromLatin1(field));
        // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
        ASSERT_NE(edit, nullptr) << field;
        edit->setFocus();
        edit->clear();
        for (const QChar c : text) {
            // The text travels in the event, so key code 0 is enough for a line edit. One event
            // per character passes through the field's input handling as typing does, which
            // setText would partly bypass. It goes straight to the field, so the window need not
            // be active.
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(edit, &key);
        }
    }
    void tapPin(const QString& digits) {
        // "2468" presses pinKey2, pinKey4, pinKey6 and pinKey8, then the unlock button.
        for (const QChar d : digits) click(find<QPushButton>(QStringLiteral("pinKey") + d));
        click(find<QPushButton>(QStringLiteral("pinUnlockButton")));
        EXPECT_TRUE(pumpUntil([&] {
            // A right PIN may take the login screen away and a wrong one leaves it idle again, so
            // either ends the wait.
            auto* login = window_->findChild<PinLoginScreen*>();
            return login == nullptr || !login->isBusy();
        }));
    }
};

TEST_F(FirstRunRoadTest, FromAnEmptyAppThroughOnboardingSignOutAndPinBackToTheShell) {
    auto* app = new TallymarApp(
        container(),
        TallymarAppEnvironment{nullptr, QList<QLocale>{QLocale(QStringLiteral("en"))}, false});
    mount(app);

    // Empty app: the wizard.
    waitForPage(Page::onboarding);
    click(button("onboardingPrimaryButton"));  // Get started
    type("onboardingBusinessName", QStringLiteral("Corner Shop"));
    click(button("onboardingPrimaryButton"));
    click(button("onboardingPrimaryButton"));  // details stay empty
    type("onboardingAdminName", QStringLiteral("Ada Lovelace"));
    type("onboardingPin", QStringLiteral("2468"));
    type("onboardingConfirmPin", QStringLiteral("2468"));
    click(button("onboardingPrimaryButton"));  // Create business & sign in

    // The gate goes to the shell by itself, without a login in between.
    waitForPage(Page::shell);
    auto* shell = window_->findChild<RoleBasedShell*>();
    ASSERT_NE(shell, nullptr);
    ASSERT_NE(shell->shell(), nullptr);
    EXPECT_EQ(shell->shell()->destinations().size(), 4u);
    EXPECT_EQ(signedIn()->role, StaffRole::admin);
    // waitForPage sees only where the gate ends up. The recorded states also show a login page
    // that came and went in between.
    EXPECT_FALSE(gateStates().contains(QStringLiteral("showing PIN login; businesses=1")));

    // Sign out from the register's account menu.
    StaffAccountMenuButton* menu = nullptr;
    // More than one screen may have its own account menu, so the visible one is picked.
    for (auto* m : window_->findChildren<StaffAccountMenuButton*>())
        if (m->isVisible()) menu = m;
    ASSERT_NE(menu, nullptr);
    menu->openMenu();
    menu->menu()->findChild<QAction*>(QStringLiteral("accountMenuSignOut"))->trigger();
    waitForPage(Page::pinLogin);

    // The only business is chosen already; the administrator taps their name.
    auto* login = window_->findChild<PinLoginScreen*>();
    ASSERT_NE(login, nullptr);
    // The tiles arrive after the page does. This has to be an ASSERT, because first() must not be
    // called on an empty list.
    ASSERT_TRUE(pumpUntil(
        [&] { return !visible<QAbstractButton>(QStringLiteral("staffTile")).isEmpty(); }));
    click(visible<QAbstractButton>(QStringLiteral("staffTile")).first());
    // A wrong PIN clears the digits but keeps the chosen person, which is why the second try taps
    // no tile again.
    tapPin(QStringLiteral("1357"));
    EXPECT_EQ(notice(), "Incorrect PIN");
    EXPECT_EQ(gate()->page(), Page::pinLogin);
    EXPECT_EQ(login->pin(), QString());
    EXPECT_TRUE(login->selectedStaffId().has_value());

    tapPin(QStringLiteral("2468"));
    waitForPage(Page::shell);
    EXPECT_EQ(signedIn()->displayName, "Ada Lovelace");

    QStringList states = gateStates();
    // How often the gate reports this state depends on timing, so it is dropped. What remains has
    // to match exactly and in order, with the shell twice: after onboarding and after the PIN.
    states.removeAll(QStringLiteral("waiting for authentication restore"));
    const QString shellState =
        QStringLiteral("showing authenticated shell; role=admin; business=") +
        signedIn()->businessId;
    EXPECT_EQ(states,
              (QStringList{"database bootstrap loading", "showing first-business onboarding",
                           shellState, "showing PIN login; businesses=1", shellState}));
}

// Enter in "Confirm PIN" does what "Create business & sign in" does: with a field not valid,
// the button's warning and no business; with all valid, the business and the shell. The
// fields are typed from the keyboard, each Enter moving to the next.
TEST_F(FirstRunRoadTest, EnterOnConfirmPinCreatesAsTheButtonDoes) {
    mount(new AppSessionGate(container()));
    // Without an active window the application has no focus widget, and the waits on focus below
    // could not succeed.
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    waitForPage(Page::onboarding);
    click(button("onboardingPrimaryButton"));  // Get started
    // The burst is sent to the window and not to a field, so the keys would go astray if they came
    // before the focus.
    ASSERT_TRUE(pumpUntil([&] {
        return QApplication::focusWidget() == find(QStringLiteral("onboardingBusinessName"));
    }));
    key_bursts::burst(window_.get(), QStringLiteral("Corner Shop"));
    click(button("onboardingPrimaryButton"));
    click(button("onboardingPrimaryButton"));  // details stay empty
    auto* name = find<QLineEdit>(QStringLiteral("onboardingAdminName"));
    auto* confirm = find<QLineEdit>(QStringLiteral("onboardingConfirmPin"));
    ASSERT_TRUE(pumpUntil([&] { return QApplication::focusWidget() == name; }));
    // Counted in the database itself, so a business that was created but not shown would still be
    // noticed.
    const auto businesses = [&] {
        return await(container().read(databaseProvider)->run([](DbSession& s) {
            return s.selectInt(QStringLiteral("SELECT COUNT(*) FROM businesses"));
        }));
    };
    struct Case {
        const char* adminName;
        const char* pin;
        const char* confirmation;
        const char* warning;
    };
    // Each bad row breaks one rule only: "246" is too short but matches its confirmation, while
    // "2468" and "24680" both have a valid length but differ. The valid row has to be last, as it
    // leaves the wizard. No two warnings are alike, so a notice left from the row before cannot
    // pass for the new one.
    const Case cases[] = {
        {"", "2468", "2468", "Enter your name as administrator"},
        {"Ada", "246", "246", "PIN must be 4-8 digits"},
        {"Ada", "2468", "24680", "PINs do not match"},
        {"Ada", "2468", "2468", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning ? c.warning : "valid");
        for (const char* field : {"onboardingAdminName", "onboardingPin", "onboardingConfirmPin"})
            find<QLineEdit>(QString::fromLatin1(field))->clear();
        name->setFocus();
        ASSERT_TRUE(pumpUntil([&] { return QApplication::focusWidget() == name; }));
        // Three texts, three Enters: the first two move to the next field and the third submits.
        // An empty name sends Enter alone and still moves on.
        for (const char* text : {c.adminName, c.pin, c.confirmation}) {
            key_bursts::burst(window_.get(), QString::fromLatin1(text), Qt::Key_Return);
        }
        if (c.warning == nullptr) break;
        EXPECT_EQ(QApplication::focusWidget(), confirm);
        EXPECT_TRUE(pumpUntil([&] { return notice() == QString::fromLatin1(c.warning); }))
            << notice().toStdString();
        EXPECT_EQ(businesses(), 0);
        EXPECT_EQ(gate()->page(), Page::onboarding);
    }
    waitForPage(Page::shell);
    EXPECT_EQ(businesses(), 1);
    ASSERT_TRUE(signedIn().has_value());
    EXPECT_EQ(signedIn()->displayName, "Ada");
}

// Pictures for a person to look at; written only when TALLYMAR_SCREENSHOT_DIR names a folder.
TEST_F(FirstRunRoadTest, Screenshots) {
    const QString folder = qEnvironmentVariable("TALLYMAR_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "TALLYMAR_SCREENSHOT_DIR is not set";
    QDir().mkpath(folder);
    // The business is written directly. The wizard can still be pictured afterwards, because it is
    // mounted by itself and no gate decides against it.
    const StaffEntity admin =
        createBusiness(QStringLiteral("Corner Shop"), QStringLiteral("Ada Lovelace"));
    addStaff(admin.businessId, QStringLiteral("Sam Clerk"), QStringLiteral("1111"),
             StaffRole::cashier);
    const std::vector<BusinessEntity> list =
        await(container().read(businessRepositoryProvider)->listAll());
    // Two themes, two languages and two widths make 8 rounds of 4 pictures, 32 files in all, with
    // names such as onboarding_wide_light_en.png.
    for (const bool dark : {false, true}) {
        for (const char* code : {"en", "ar"}) {
            showTheme(container(), dark ? AppTheme::dark() : AppTheme::light());
            scope_->setAppLocale(QLocale(QString::fromLatin1(code)));
            // No TallymarApp is mounted here to set the direction along with the language, so it
            // is set by hand.
            QApplication::setLayoutDirection(QString::fromLatin1(code) == "ar" ? Qt::RightToLeft
                                                                               : Qt::LeftToRight);
            const QString suffix = QStringLiteral("_%1_%2.png").arg(dark ? "dark" : "light", code);
            for (const int width : {1100, 600}) {
                resizeWindow(width);
                const QString size =
                    width > 900 ? QStringLiteral("wide") : QStringLiteral("narrow");
                auto* wizard = mount(new FirstBusinessOnboardingScreen(
                    container(), [this](const StaffEntity& admin) {
                        return notifierOf(container(), authSessionProvider).login(admin);
                    }));
                QTest::qWait(600);  // let the first page fade in before the picture
                wizard->grab().save(folder + QStringLiteral("/onboarding_") + size + suffix);
                // The details page, with its address box and switch.
                FirstBusinessOnboardingScreen::setPageSlideDurationMs(0);
                auto* primary = find<QPushButton>(QStringLiteral("onboardingPrimaryButton"));
                click(primary);
                find<QLineEdit>(QStringLiteral("onboardingBusinessName"))
                    ->setText(QStringLiteral("Corner Shop"));
                click(primary);
                find<QPlainTextEdit>(QStringLiteral("onboardingAddress"))
                    ->setPlainText(QStringLiteral("12 Market Street\nSpringfield"));
                QTest::qWait(600);
                wizard->grab().save(folder + QStringLiteral("/onboarding_details_") + size +
                                    suffix);
                // The duration is set on the class and outlives this wizard, so it is put back
                // before the next one is made.
                FirstBusinessOnboardingScreen::setPageSlideDurationMs(350);
                delete wizard;
                auto* pin = mount(new PinLoginScreen(container(), list));
                EXPECT_TRUE(pumpUntil([&] {
                    return !visible<QAbstractButton>(QStringLiteral("staffTile")).isEmpty();
                }));
                pin->grab().save(folder + QStringLiteral("/pin_login_") + size + suffix);
                delete pin;
                // The shell is built for a signed-in person, so the login comes first. The logout
                // follows once the shell is gone, and the next round starts signed out.
                await(session().login(admin));
                auto* shell = mount(new RoleBasedShell(container()));
                QTest::qWait(100);
                shell->grab().save(folder + QStringLiteral("/shell_") + size + suffix);
                delete shell;
                await(session().logout());
                pump();
            }
        }
    }
}

}  // namespace
