// The whole app as a manager drives it, in both flavours: signed in, the rail's destinations,
// the sync layer above it all.
#include <QTest>

#include "core/providers/app_config_provider.h"
#include "core/providers/preferences_providers.h"
#include "desktop/system_color_scheme.h"
#include "features/sales/presentation/history/sales_list_screen.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_scope.h"
#include "settings_fixture.h"
#include "shared/app_snack_bar.h"
#include "shared/app_snack_overlay.h"
#include "shell/app_shell.h"
#include "startup/sync_bootstrap.h"
#include "startup/tallymar_app.h"
#include "support/ui/notice_waits.h"

namespace {

class LightDevice : public SystemColorScheme {
public:
    bool prefersDark() const override { return false; }
};

// The parameter: the restaurant flavour.
class WholeApp : public SettingsFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        if (GetParam())
            useOverrides({appConfigProvider.overrideWithValue(AppConfig::restaurant())});
        addBusiness();
        signIn(addStaff("Amina", StaffRole::admin));
    }
    void TearDown() override {
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        SettingsFixture::TearDown();
    }
    void start(QSize size = QSize(1280, 800)) {
        app = std::make_unique<TallymarApp>(
            *container,
            TallymarAppEnvironment{std::make_shared<LightDevice>(),
                                   QList<QLocale>{QLocale(QStringLiteral("en"))}, false});
        app->resize(size);
        app->show();
        ASSERT_TRUE(pumpUntil([this] { return app->findChild<AppShell*>() != nullptr; }));
        settle();
    }

    const AppLocalizations& texts() const { return app->localizations().texts(); }
    // Clicks the rail's or the bottom bar's entry labelled `label`, as a user would.
    void goTo(const QString& label) {
        for (QAbstractButton* item : app->findChildren<QAbstractButton*>()) {
            if (!item->isVisible() || item->text() != label ||
                !item->objectName().endsWith(QStringLiteral("Destination"))) {
                continue;
            }
            QTest::mouseClick(item, Qt::LeftButton);
            settle();
            return;
        }
        ADD_FAILURE() << "no rail entry " << label.toStdString();
    }
    SalesListScreen* sales() {
        auto* list = app->findChild<SalesListScreen*>();
        if (list != nullptr) EXPECT_TRUE(pumpUntil([list] { return !list->isLoading(); }));
        settle();
        return list;
    }

    std::unique_ptr<TallymarApp> app;
};

// With online sync on and the server unreachable, the offline strip runs across the top of the
// window, above the rail and the page beside it, left to right and right to left.
TEST_P(WholeApp, TheOfflineStripRunsAboveTheRail) {
    exec(QStringLiteral("UPDATE businesses SET sync_enabled = 1"));
    server.faults().set("store_config.php", {.status = 503});
    start();
    auto* bootstrap = app->findChild<SyncBootstrap*>();
    ASSERT_NE(bootstrap, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return bootstrap->offlineNotice()->isVisible(); }));
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        if (arabic) {
            await(notifierOf(*container, appLocalePreferenceProvider)
                      .setPreference(AppLocalePreference::arabic));
        }
        settle();
        ASSERT_EQ(app->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        const auto inApp = [&](const QWidget* w) {
            return QRect(w->mapTo(app.get(), QPoint(0, 0)), w->size());
        };
        const QRect strip = inApp(bootstrap->offlineNotice());
        auto* rail = app->findChild<QWidget*>(QStringLiteral("appSideRail"));
        ASSERT_NE(rail, nullptr);
        ASSERT_TRUE(rail->isVisible());
        const QRect railAt = inApp(rail);
        EXPECT_EQ(strip.top(), 8);
        EXPECT_LE(std::abs(strip.center().x() - app->width() / 2), 1);
        EXPECT_GT(railAt.top(), strip.bottom()) << "the rail starts under the strip";
        EXPECT_EQ(railAt.bottom(), app->height() - 1);
        if (arabic) {
            EXPECT_EQ(railAt.right(), app->width() - 1) << "the rail on the right";
        } else {
            EXPECT_EQ(railAt.left(), 0);
        }
        // The app below starts under the strip: nothing of it lies there.
        EXPECT_GT(inApp(bootstrap->child()).top(), strip.bottom());
        EXPECT_EQ(bootstrap->offlineNotice()->text(), texts().cloudSyncBackendUnavailable());
    }
}

// In a narrow window the notice stands just above the bottom navigation bar, which runs across
// the window, rather than over it (here on the Sales history, with no button of its own at
// the bottom).
TEST_P(WholeApp, ANoticeStandsAboveTheBottomNavigationBar) {
    start(QSize(600, 800));
    goTo(texts().sales());
    ASSERT_NE(sales(), nullptr);
    auto* bar = app->findChild<QWidget*>(QStringLiteral("appShellBottomBar"));
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    AppSnackBar::info(app.get(), *container, QStringLiteral("Receipt saved"));
    ASSERT_TRUE(waitForNoticesAtRest(app.get()));
    settle();
    const QList<AppSnackNotice*> notices = app->findChildren<AppSnackNotice*>();
    ASSERT_FALSE(notices.isEmpty());
    const QRect notice(notices.last()->mapTo(app.get(), QPoint(0, 0)), notices.last()->size());
    const int barTop = bar->mapTo(app.get(), QPoint(0, 0)).y();
    EXPECT_LT(notice.bottom(), barTop);
    EXPECT_GE(notice.bottom(), barTop - 16 - 8 - 1) << "no higher than the bar";
}

INSTANTIATE_TEST_SUITE_P(BothFlavours, WholeApp, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "restaurant" : "shop");
                         });

}  // namespace
