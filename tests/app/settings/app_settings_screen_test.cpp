/*
 * Drives the app settings screen through its real controls and checks what reaches the preference
 * store, the window, the app's theme and language, and the database. Tests of the screen alone
 * mount it in the fixture's window, while those about the whole app push it onto a TallymarApp
 * sharing the same container. The wipe tests follow one path: confirm, stop the engine, close the
 * old database, then read the provider for a fresh one. Fakes for the window manager, usage
 * setting and stopper can be told to fail.
 */
#include "features/settings/presentation/app_settings_screen.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

#include "core/providers/preferences_providers.h"
#include "desktop/system_color_scheme.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/settings/data/device_wipe_preferences.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_scope.h"
#include "settings_fixture.h"
#include "shared/busy_button.h"
#include "shared/management_page.h"
#include "shared/pushed_page.h"
#include "shared/ui_support.h"
#include "startup/tallymar_app.h"

namespace {

// Pins the device's preference to light, so that results don't depend on the machine running the
// tests.
class LightScheme : public SystemColorScheme {
public:
    bool prefersDark() const override { return false; }
};

class AppSettingsScreenTest : public SettingsFixture {
protected:
    // With wipeOnStart the screen asks for the wipe confirmation by itself, without a click on the
    // button.
    AppSettingsScreen* open(bool wipeOnStart = false, int width = 1280) {
        return mount(new AppSettingsScreen(*container, wipeOnStart), width, 900);
    }
    // A failed assertion leaves only this helper: the test is marked failed but its next lines
    // still run.
    void click(QAbstractButton* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        button->click();
        settle();
    }
    // Confirms without waiting on the database, which the wipe closes meanwhile.
    void confirmWipe(AppSettingsScreen* screen) {
        QWidget* dialog = confirmation();
        ASSERT_NE(dialog, nullptr);
        // Holding the old database keeps the object alive, so isClosed can still be asked once the
        // container has let it go.
        const std::shared_ptr<AppDatabase> before = db;
        dialog->findChild<QPushButton*>(QStringLiteral("confirmAcceptButton"))->click();
        // The end of the session may close and delete the screen while the wipe runs.
        const QPointer<AppSettingsScreen> alive(screen);
        // Both must hold: the screen is gone or no longer wiping, and the old database is closed.
        // The null check comes first because isWiping can't be called on a deleted screen.
        ASSERT_TRUE(pumpUntil(
            [&] { return (alive == nullptr || !alive->isWiping()) && before->isClosed(); }, 60000));
        // Asks the provider for the database that takes the place of the closed one, before the
        // test goes on to query it.
        container->read(databaseProvider);
        settle();
    }
    // Searches the top-level widgets, since the dialog is a window of its own. One that is hidden
    // but not yet deleted doesn't count; null means that no confirmation is showing.
    QWidget* confirmation() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("confirmDialog") && w->isVisible()) return w;
        }
        return nullptr;
    }
};

// Each click flips its switch, so the expected values also show the starting state: sounds,
// haptics and usage on, fullscreen off.
TEST_F(AppSettingsScreenTest, EachSwitchWritesItsPreference) {
    auto* screen = open();
    click(child<QCheckBox>(screen, "posSoundsSwitch"));
    click(child<QCheckBox>(screen, "posHapticsSwitch"));
    click(child<QCheckBox>(screen, "fullscreenSwitch"));
    click(child<QCheckBox>(screen, "anonymousUsageSwitch"));
    EXPECT_EQ(store->getBool(kPosSoundsEnabledKey), false);
    EXPECT_EQ(store->getBool(kPosHapticsEnabledKey), false);
    EXPECT_EQ(store->getBool(kFullscreenEnabledKey), true);
    EXPECT_EQ(store->getBool(kAnonymousUsageEnabledKey), false);
    EXPECT_EQ(windowManager->calls, std::vector<bool>{true}) << "the window follows at once";
    EXPECT_FALSE(child<QCheckBox>(screen, "posSoundsSwitch")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(screen, "fullscreenSwitch")->isChecked());
    EXPECT_TRUE(notice().isEmpty()) << "a change that worked says nothing";

    // A change made elsewhere shows at once.
    await(notifierOf(*container, posFeedbackPreferencesProvider).setSoundsEnabled(true));
    pump();
    EXPECT_TRUE(child<QCheckBox>(screen, "posSoundsSwitch")->isChecked());
}

TEST_F(AppSettingsScreenTest, ThemeAndLanguageReachTheWholeAppAtOnce) {
    TallymarApp app(*container, TallymarAppEnvironment{std::make_shared<LightScheme>(),
                                                       QList<QLocale>{QLocale("en")}, false});
    app.resize(1280, 800);
    app.show();
    auto* screen = new AppSettingsScreen(*container, false);
    pushPage(app.appView(), screen);
    settle();
    // The app starts on the light theme itself, not on the device's: following the device has a
    // status text of its own, checked below.
    EXPECT_EQ(child<QLabel>(screen, "themeStatus")->text(), "Tallymar will use Light mode.");

    click(child<QPushButton>(screen, "themeSegmentDark"));
    EXPECT_EQ(store->getString(kThemeModePreferenceKey), "dark");
    EXPECT_TRUE(app.isDarkTheme());
    EXPECT_EQ(child<QLabel>(screen, "themeStatus")->text(), "Tallymar will use Dark mode.");
    click(child<QPushButton>(screen, "themeSegmentDevice"));
    EXPECT_EQ(child<QLabel>(screen, "themeStatus")->text(), "Follows the device theme.");

    auto* language = child<QComboBox>(screen, "languageField");
    // The first entry follows the device and the other six are languages; further down, index 5
    // stores "ar" and index 1 brings back the English title.
    ASSERT_EQ(language->count(), 7);
    EXPECT_EQ(language->itemText(0), "Device");
    // Setting the index from code doesn't emit activated, which Qt keeps for choices made by the
    // user, so the test emits it by hand.
    language->setCurrentIndex(5);
    emit language->activated(5);
    settle();
    EXPECT_EQ(store->getString(kLocalePreferenceKey), "ar");
    EXPECT_EQ(app.layoutDirection(), Qt::RightToLeft) << "Arabic reads right to left";
    EXPECT_EQ(screen->page()->title(), app.localizations().texts().appSettings());
    // Rules out that the app and the page agree only because both stayed in English.
    EXPECT_NE(screen->page()->title(), "App settings");
    EXPECT_EQ(child<QLabel>(screen, "languageStatus")->text(),
              app.localizations().texts().languageArabicSelected());

    language->setCurrentIndex(1);
    emit language->activated(1);
    settle();
    EXPECT_EQ(app.layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(screen->page()->title(), "App settings");
    screen->close();
    settle();
    // The layout direction belongs to the whole application object, so a right-to-left value left
    // behind would reach the tests that follow.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

// A language chosen with the keyboard keeps the page where it was: while the choice is saved
// the list does not jump to the next control, and the field has the focus again after.
TEST_F(AppSettingsScreenTest, ALanguageChosenByKeyKeepsThePageWhereItWas) {
    // Starting from English at index 1 makes one press of Down land on index 2, stored as "fr".
    await(notifierOf(*container, appLocalePreferenceProvider)
              .setPreference(AppLocalePreference::english));
    TallymarApp app(*container, TallymarAppEnvironment{std::make_shared<LightScheme>(),
                                                       QList<QLocale>{QLocale("en")}, false});
    app.resize(1280, 560);
    app.show();
    auto* screen = new AppSettingsScreen(*container, false);
    pushPage(app.appView(), screen);
    settle();
    auto* list = child<QScrollArea>(screen, "appSettingsList");
    auto* language = child<QComboBox>(screen, "languageField");
    ASSERT_GT(list->verticalScrollBar()->maximum(), 0) << "the list scrolls at this height";
    // Margins of 0 scroll just far enough to show the field, and that position is the one to be
    // kept.
    list->ensureWidgetVisible(language, 0, 0);
    settle();
    const int before = list->verticalScrollBar()->value();
    // The click gives the field the focus and opens its list; hiding the list again leaves the
    // focus, so the key press goes to the closed field.
    QTest::mouseClick(language, Qt::LeftButton);
    settle();
    language->hidePopup();
    settle();
    ASSERT_TRUE(language->hasFocus());
    QTest::keyClick(language, Qt::Key_Down);
    // Checked before any events are pumped, while the save is still pending. The field is disabled
    // meanwhile, and Qt moves the focus off a disabled widget, which could scroll the list.
    EXPECT_EQ(list->verticalScrollBar()->value(), before) << "while the choice is saved";
    // The field being enabled again marks the end of the save; the stored value is read only after
    // that.
    ASSERT_TRUE(pumpUntil([&] { return language->isEnabled(); }));
    settle();
    EXPECT_EQ(store->getString(kLocalePreferenceKey), "fr");
    EXPECT_EQ(list->verticalScrollBar()->value(), before);
    EXPECT_TRUE(language->hasFocus());
    screen->close();
    settle();
}

TEST_F(AppSettingsScreenTest, AFailedWriteSaysSoAndFreesItsControl) {
    auto* screen = open();
    // The window's own error text, "No window.", ends up in the notice; the usage failure below
    // shows a fixed sentence instead.
    windowManager->fail = true;
    click(child<QCheckBox>(screen, "fullscreenSwitch"));
    EXPECT_EQ(notice(), "Could not update fullscreen setting: No window.");
    // The flag was stored before the window refused.
    EXPECT_TRUE(child<QCheckBox>(screen, "fullscreenSwitch")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(screen, "fullscreenSwitch")->isEnabled());

    usage->fail = true;
    click(child<QCheckBox>(screen, "anonymousUsageSwitch"));
    EXPECT_EQ(notice(), "Could not update the anonymous usage setting.");
    EXPECT_TRUE(child<QCheckBox>(screen, "anonymousUsageSwitch")->isChecked())
        << "the opt-in stays as it was";
    EXPECT_TRUE(child<QCheckBox>(screen, "anonymousUsageSwitch")->isEnabled());
}

// The limit is 980 inclusive: 980 gives two columns and 979 gives one. Resizing the open screen
// shows that the layout is chosen again on each side of it.
TEST_F(AppSettingsScreenTest, TwoColumnsFrom980Wide) {
    auto* screen = open(false, 980);
    EXPECT_TRUE(screen->usesTwoColumns());
    EXPECT_TRUE(child<QWidget>(screen, "appSettingsSideCard")->isVisible());
    resize(screen, 979);
    EXPECT_FALSE(screen->usesTwoColumns());
    EXPECT_FALSE(child<QWidget>(screen, "appSettingsSideCard")->isVisible());
}

TEST_F(AppSettingsScreenTest, TheWipeEntryAsksAtOnceAndCancelChangesNothing) {
    addBusiness();
    open(true);
    ASSERT_NE(confirmation(), nullptr) << "the confirmation opens by itself";
    EXPECT_EQ(answerConfirmation(false), textsFor(window.get()).wipeDeviceMessage());
    // Cancelling must come before any side effect: the engine was never asked to stop and the
    // business row is still there.
    EXPECT_EQ(stopper->stops, 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM businesses"), 1);
}

TEST_F(AppSettingsScreenTest, AWipeErasesTheDeviceButKeepsItsSettings) {
    addBusiness();
    const StaffEntity admin = addStaff("Amina", StaffRole::admin);
    signIn(admin);
    notifierOf(*container, selectedBusinessIdProvider).set(business);
    // Three stored values with different fates: the sync device id has to go, while the theme and
    // the printer address have to survive.
    store->setString(QStringLiteral("tallymar_sync_device_id"), QStringLiteral("device-1"));
    store->setString(kThemeModePreferenceKey, QStringLiteral("dark"));
    store->setString(QStringLiteral("tallymar_printer_network_ip"), QStringLiteral("10.0.0.9"));
    const QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The wipe deletes files below this folder, so the test stops here unless it lies inside the
    // temporary directory.
    ASSERT_TRUE(support.startsWith(dir.path())) << "the test's own folder";
    const QString images = support + QStringLiteral("/product_images");
    QDir().mkpath(images);
    // The temporary QFile creates an empty file and closes it at the end of the statement, so no
    // handle is open when the wipe removes it.
    QFile(images + QStringLiteral("/a.png")).open(QIODevice::WriteOnly);
    auto* screen = open();
    const std::shared_ptr<AppDatabase> before = db;

    click(child<QPushButton>(screen, "wipeDeviceButton"));
    confirmWipe(screen);
    EXPECT_EQ(notice(), "This device was reset. Set up your business again.");
    EXPECT_EQ(stopper->stops, 1);
    EXPECT_TRUE(before->isClosed());
    EXPECT_NE(container->read(databaseProvider), before) << "a fresh database";
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM businesses"), 0);
    EXPECT_FALSE(signedIn().has_value()) << "the session ended";
    EXPECT_FALSE(container->read(selectedBusinessIdProvider).has_value());
    EXPECT_FALSE(store->containsKey(QStringLiteral("tallymar_sync_device_id")));
    EXPECT_EQ(store->getString(kThemeModePreferenceKey), "dark");
    EXPECT_EQ(store->getString(QStringLiteral("tallymar_printer_network_ip")), "10.0.0.9");
    EXPECT_TRUE(child<QPushButton>(screen, "wipeDeviceButton")->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(images + QStringLiteral("/a.png")));
}

TEST_F(AppSettingsScreenTest, TheWipeWaitsForThePassUnderWayToEnd) {
    addBusiness();
    signIn(addStaff("Amina", StaffRole::admin));
    stopper->beginPass();
    auto* screen = open();
    const std::shared_ptr<AppDatabase> before = db;
    click(child<QPushButton>(screen, "wipeDeviceButton"));
    // Clicked directly, because confirmWipe waits for the database to close, which can't happen
    // before the pass is finished below.
    confirmation()->findChild<QPushButton*>(QStringLiteral("confirmAcceptButton"))->click();
    settle();
    // The stop has been requested, yet the wipe is still waiting for it to complete.
    EXPECT_EQ(stopper->stops, 1);
    EXPECT_TRUE(screen->isWiping());
    // Read after whatever the wipe would have queued: nothing is erased while the pass runs.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM businesses"), 1);
    EXPECT_FALSE(before->isClosed());

    stopper->passUnderWay->finish();
    ASSERT_TRUE(pumpUntil([&] { return !screen->isWiping() && before->isClosed(); }));
    container->read(databaseProvider);
    settle();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM businesses"), 0);
    EXPECT_EQ(notice(), "This device was reset. Set up your business again.");
}

TEST_F(AppSettingsScreenTest, AFailedWipeSaysTheAppMustRestartToSync) {
    addBusiness();
    // Stopping comes before erasing, so a stop that fails leaves the business row in place and the
    // database usable for the count below.
    stopper->fail = true;
    auto* screen = open();
    click(child<QPushButton>(screen, "wipeDeviceButton"));
    answerConfirmation(true);
    ASSERT_TRUE(pumpUntil([&] { return !screen->isWiping(); }));
    EXPECT_EQ(notice(), "Could not wipe device: Engine stuck. Restart the app to sync again.");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM businesses"), 1) << "nothing erased";
    EXPECT_TRUE(child<QPushButton>(screen, "wipeDeviceButton")->isEnabled());
}

TEST_F(AppSettingsScreenTest, AfterAWipeTheSessionGateShowsTheOnboarding) {
    addBusiness();
    const StaffEntity admin = addStaff("Amina", StaffRole::admin);
    signIn(admin);
    TallymarApp app(*container, TallymarAppEnvironment{std::make_shared<LightScheme>(),
                                                       QList<QLocale>{QLocale("en")}, false});
    app.resize(1280, 800);
    app.show();
    settle();
    // With a business and a signed-in admin there is no onboarding yet, so finding it later is the
    // work of the wipe.
    ASSERT_EQ(app.findChild<QWidget*>(QStringLiteral("firstBusinessOnboardingScreen")), nullptr);
    auto* screen = new AppSettingsScreen(*container, true);
    pushPage(app.appView(), screen);
    pump();
    // Becomes null when the screen is deleted, which tells whether it may still be closed after
    // the wipe.
    QPointer<AppSettingsScreen> alive(screen);
    confirmWipe(screen);
    // The end of the session closes the page by itself; closing it first changes nothing.
    if (alive != nullptr) screen->close();
    // Looks the widget up afresh on each try, since it is created only once the app has reacted,
    // and also requires it to be visible.
    EXPECT_TRUE(pumpUntil(
        [&] {
            settle();
            auto* onboarding =
                app.findChild<QWidget*>(QStringLiteral("firstBusinessOnboardingScreen"));
            return onboarding != nullptr && onboarding->isVisible();
        },
        60000));
}

}  // namespace

namespace {

// A tap beside the wipe confirmation closes it and wipes nothing.
TEST_F(AppSettingsScreenTest, ATapBesideTheWipeConfirmationClosesIt) {
    auto* screen = open();
    click(child<QPushButton>(screen, "wipeDeviceButton"));
    ASSERT_NE(confirmation(), nullptr);
    QWidget* cover = window->findChild<QWidget*>(QStringLiteral("dialogOutsideCover"));
    ASSERT_NE(cover, nullptr);
    // A point near the cover's corner, away from the dialog, so the tap counts as outside.
    QTest::mouseClick(cover, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(pumpUntil([&] { return confirmation() == nullptr; }));
    settle();
    EXPECT_FALSE(screen->isWiping());
    // A wipe would have closed the database, so an open one shows that none ran.
    EXPECT_FALSE(db->isClosed());
}

}  // namespace
