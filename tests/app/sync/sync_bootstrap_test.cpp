#include "startup/sync_bootstrap.h"

#include <QLabel>
#include <QTcpServer>

#include "core/database/daos/business_dao.h"
#include "core/lifecycle/app_lifecycle_observer.h"
#include "core/providers/anonymous_usage_service.h"
#include "core/providers/app_bootstrap_provider.h"
#include "core/providers/database_provider.h"
#include "core/sync/sync_service_provider.h"
#include "features/business/providers/business_selection_provider.h"
#include "l10n/app_localizations_scope.h"
#include "sync/engine/sync_engine_fixture.h"
#include "ui/theme/app_theme_provider.h"

namespace sync_engine_test {
namespace {

class CountingEngine : public SyncEngine {
public:
    void start() override {}
    void stop() override {}
    void dispose() override {}
    QFuture<void> runOnce(bool) override {
        ++runs;
        return QtFuture::makeReadyFuture();
    }
    void clearRetryBackoff() override {}
    QFuture<void> pushRemoteSyncPolicy(QString, bool, QString) override {
        return QtFuture::makeReadyFuture();
    }
    QFuture<QString> regeneratePairingCode(QString) override {
        return QtFuture::makeReadyFuture(QString());
    }
    bool busy() const override { return busy_; }
    void setBusy(bool busy) {
        busy_ = busy;
        emit busyChanged(busy);
    }
    bool busy_ = false;
    QString expectedAppType() const override { return {}; }
    int runs = 0;
};

class CountingUsage : public AnonymousUsageService {
public:
    QFuture<bool> isEnabled() override { return QtFuture::makeReadyFuture(true); }
    QFuture<void> setEnabled(const AppConfig&, bool) override {
        return QtFuture::makeReadyFuture();
    }
    QFuture<void> sendHeartbeat(const AppConfig&, bool) override {
        ++heartbeats;
        return QtFuture::makeReadyFuture();
    }
    int heartbeats = 0;
};

class SyncBootstrapTest : public SyncEngineTest {
protected:
    // A bootstrap over an empty child, probing `base` every 30 ms.
    SyncBootstrap* mount(const QString& base, int width = 800) {
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            databaseProvider.overrideWith([this](Ref&) { return t.db; }),
            appBootstrapProvider.overrideWith(
                [](Ref&) { return QtFuture::makeReadyFuture(std::monostate{}); }),
            syncServiceProvider.overrideWith([this](Ref&) -> std::shared_ptr<SyncEngine> {
                // A new engine at every build, as after a wipe.
                if (engines++ > 0) fake = std::make_shared<CountingEngine>();
                return fake;
            }),
            anonymousUsageServiceProvider.overrideWith(
                [this](Ref&) -> std::shared_ptr<AnonymousUsageService> { return usage; }),
            syncServiceOptionsProvider.overrideWith([base](Ref&) {
                SyncServiceOptions o;
                o.baseUrl = base;
                return o;
            }),
            syncBootstrapTimingProvider.overrideWithValue(timing),
        });
        view = std::make_unique<SyncBootstrap>(*container, new QWidget());
        view->resize(width, 600);
        view->show();
        return view.get();
    }
    void TearDown() override {
        view.reset();
        container.reset();
        SyncEngineTest::TearDown();
    }
    QString base() const { return server.baseUrl().toString(); }
    bool probingEnds() {
        return waitUntil([&] { return !view->probing(); });
    }
    QWidget* notice() const { return view->offlineNotice(); }

    // Limits far above what a loopback answer takes, so that on a loaded machine no probe is
    // given up (and counted sent but never answered) while the server is still reading it.
    SyncBootstrapTiming timing{.probePeriodMs = 30,
                               .maxProbes = 6,
                               .probeConnectMs = 30000,
                               .probeOpenMs = 30000,
                               .probeResponseMs = 30000,
                               .probeBodyMs = 30000};
    int engines = 0;
    std::shared_ptr<CountingEngine> fake = std::make_shared<CountingEngine>();
    std::shared_ptr<CountingUsage> usage = std::make_shared<CountingUsage>();
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<SyncBootstrap> view;
};

TEST_F(SyncBootstrapTest, TheNoticeShowsWhileTheServerIsDownAndOneRunFollowsItsReturn) {
    addBusiness();  // online sync on
    server.faults().set("store_config.php", {.status = 503});
    mount(base());
    ASSERT_TRUE(waitUntil([&] { return view->backendWarningShown(); }));
    EXPECT_TRUE(view->offlineNotice()->isVisible());
    EXPECT_EQ(view->offlineNotice()->text(),
              QString::fromUtf8("Cloud sync is offline — you can still sign in and work"));
    EXPECT_TRUE(view->offlineNotice()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(view->offlineNotice()->y(), 8);
    EXPECT_EQ(usage->heartbeats, 1);
    EXPECT_EQ(fake->runs, 0);

    server.faults().clear("store_config.php");
    ASSERT_TRUE(waitUntil([&] { return !view->backendWarningShown() && fake->runs == 1; }));
    EXPECT_FALSE(view->offlineNotice()->isVisible());
    EXPECT_TRUE(probingEnds());
    // The server sees no request the bootstrap did not send. (On a loaded machine a probe's
    // request can reach the in-process server after the probe has ended, so the count is a
    // bound, checked again after the quiet period; one probe at a time has its own test.)
    const int probes = view->probesSent();
    EXPECT_LE(requests("store_config.php"), probes);
    // Probing stopped at the first answer: ten periods pass without another probe.
    waitOutIntervals(timing.probePeriodMs, 10);
    EXPECT_EQ(view->probesSent(), probes);
    EXPECT_LE(requests("store_config.php"), probes);
    EXPECT_EQ(fake->runs, 1);
}

TEST_F(SyncBootstrapTest, AnUnreachableServerShowsNothingWhileEveryBusinessIsOffline) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString gone = QStringLiteral("http://127.0.0.1:%1/api").arg(closed.serverPort());
    closed.close();  // nothing answers there any more

    addBusiness(kBusiness, kCode, false);
    mount(gone);
    EXPECT_TRUE(probingEnds());  // six probes, then the timer ends
    EXPECT_FALSE(view->backendWarningShown());
    EXPECT_EQ(fake->runs, 0);

    // With online sync on the same unreachable server shows the notice, also after resume.
    t.exec("UPDATE businesses SET sync_enabled = 1");
    view->didChangeAppLifecycleState(AppLifecycleState::resumed);
    EXPECT_TRUE(view->probing());
    EXPECT_TRUE(waitUntil([&] { return view->backendWarningShown(); }));
    EXPECT_EQ(usage->heartbeats, 2);
    EXPECT_TRUE(probingEnds());
    EXPECT_TRUE(view->backendWarningShown());  // stays once probing has stopped
}

TEST_F(SyncBootstrapTest, OnlineSyncSwitchedOnWhileTheAppRunsShowsTheNoticeThen) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString gone = QStringLiteral("http://127.0.0.1:%1/api").arg(closed.serverPort());
    closed.close();

    addBusiness(kBusiness, kCode, false);
    mount(gone);
    EXPECT_TRUE(probingEnds());
    EXPECT_FALSE(view->backendWarningShown());

    // Switched on as the business settings do, long after probing has ended: no resume, no
    // restart, and the notice comes up.
    t.exec("UPDATE businesses SET sync_enabled = 1");
    t.db->notifyUpdates({{QStringLiteral("businesses"), std::nullopt}});
    EXPECT_TRUE(waitUntil([&] { return view->backendWarningShown(); }));
    EXPECT_TRUE(view->offlineNotice()->isVisible());

    // Switched off again: the next probe's answer hides it.
    t.exec("UPDATE businesses SET sync_enabled = 0");
    t.db->notifyUpdates({{QStringLiteral("businesses"), std::nullopt}});
    EXPECT_TRUE(waitUntil([&] { return !view->backendWarningShown(); }));
    EXPECT_EQ(fake->runs, 0);
}

TEST_F(SyncBootstrapTest, OnlyA2xxCountsAsReachable) {
    addBusiness();
    for (const int status : {404, 500}) {
        server.faults().set("store_config.php", {.status = status});
        mount(base());
        EXPECT_TRUE(waitUntil([&] { return view->backendWarningShown(); })) << status;
        EXPECT_EQ(fake->runs, 0) << status;
        view.reset();
    }
    server.faults().clear("store_config.php");
    mount(base());
    // The immediate probe only updates the notice; the first tick runs one sync.
    EXPECT_TRUE(waitUntil([&] { return fake->runs == 1; }));
    EXPECT_FALSE(view->backendWarningShown());
    EXPECT_TRUE(probingEnds());
}

TEST_F(SyncBootstrapTest, TheBusinessesAreReadAgainWhenAnImportEnds) {
    server.faults().set("store_config.php", {.status = 503});
    mount(base());
    int seen = -1;
    ProviderSubscription businesses = container->listen(
        businessesStreamProvider,
        [&](const auto*, const AsyncValue<std::vector<BusinessEntity>>& next) {
            if (next.hasValue()) seen = int(next.value().size());
        },
        true);
    ASSERT_TRUE(waitUntil([&] { return seen == 0 && usage->heartbeats == 1; }));
    // The import writes with raw statements, which tell no watcher.
    addBusiness();
    fake->setBusy(true);
    // The reading again starts with a query on the database's worker: had it started, its
    // result would be in once a later query there has answered.
    await(t.db->businessDao().all());
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, 0);
    fake->setBusy(false);
    EXPECT_TRUE(waitUntil([&] { return seen == 1; }));

    // A wipe gives a new database and with it a new engine, which the bootstrap follows.
    const std::shared_ptr<CountingEngine> first = fake;
    container->invalidate(syncServiceProvider);
    container->read(syncServiceProvider);
    ASSERT_NE(fake, first);
    t.exec("DELETE FROM businesses");
    fake->setBusy(true);
    fake->setBusy(false);
    EXPECT_TRUE(waitUntil([&] { return seen == 0; }));
}

TEST_F(SyncBootstrapTest, OneProbeIsOnItsWayAtATime) {
    addBusiness();
    timing.probeResponseMs = 60000;
    // The first probe's answer is held back far longer than the ten periods waited below.
    server.faults().set("store_config.php", {.status = 503, .delayMs = 3000, .times = 1});
    mount(base());
    ASSERT_TRUE(waitUntil([&] { return requests("store_config.php") == 1; }));
    waitOutIntervals(timing.probePeriodMs, 10);
    EXPECT_EQ(view->probesSent(), 1);
    EXPECT_EQ(requests("store_config.php"), 1);
    EXPECT_TRUE(view->probing());
    // Once it is answered probing goes on, finds the server and runs one sync.
    EXPECT_TRUE(waitUntil([&] { return fake->runs == 1; }));
    EXPECT_TRUE(probingEnds());
}

TEST_F(SyncBootstrapTest, TheProbeWaitsThreeThreeFourAndFourSeconds) {
    const SyncBootstrapTiming shipped;
    EXPECT_EQ(shipped.probeConnectMs, 3000);
    EXPECT_EQ(shipped.probeOpenMs, 3000);
    EXPECT_EQ(shipped.probeResponseMs, 4000);
    EXPECT_EQ(shipped.probeBodyMs, 4000);
    const SyncTimeouts phases = probeTimeouts(shipped);
    EXPECT_EQ(phases.connectMs, 3000);  // connecting and opening the request
    EXPECT_EQ(phases.sendMs, 4000);     // until the answer's head
    EXPECT_EQ(phases.readMs, 4000);     // its body
    EXPECT_GE(phases.idleMs, 4000);     // a quiet spell never ends a phase early
}

// The notice takes a band of its own above the app, one line wide where the window allows,
// under anything raised over the window later (a dialog's scrim), in the current theme.
TEST_F(SyncBootstrapTest, TheNoticeHidesNothingAndFollowsLanguageAndTheme) {
    addBusiness();
    server.faults().set("store_config.php", {.status = 503});
    mount(base(), 1280);
    ASSERT_TRUE(waitUntil([&] { return view->backendWarningShown(); }));
    auto* scope = new AppLocalizationsScope({QLocale(QStringLiteral("en"))}, view.get());
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        scope->setAppLocale(QLocale(QString::fromLatin1(language)));
        view->offlineNotice()->retranslate();
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(width);
            view->resize(width, 600);
            QCoreApplication::sendPostedEvents(view.get(), QEvent::LayoutRequest);
            const QRect pill = notice()->geometry();
            EXPECT_EQ(pill.top(), 8);
            EXPECT_GE(pill.left(), 16);
            EXPECT_LE(pill.right(), width - 16);
            if (width == 1280) EXPECT_EQ(view->offlineNotice()->lineCount(), 1);
            EXPECT_EQ(view->child()->geometry(),
                      QRect(0, pill.bottom() + 1 + 8, width, 600 - pill.bottom() - 1 - 8));
        }
    }
    EXPECT_EQ(view->offlineNotice()->text(),
              lookupAppLocalizations(QLocale(QStringLiteral("ar")))->cloudSyncBackendUnavailable());

    auto* scrim = new QWidget(view.get());
    scrim->setGeometry(view->rect());
    scrim->show();
    scrim->raise();
    view->resize(1280, 600);
    QCoreApplication::sendPostedEvents(view.get(), QEvent::LayoutRequest);
    const QObjectList stack = view->children();
    EXPECT_LT(stack.indexOf(notice()), stack.indexOf(scrim)) << "the scrim stays on top";

    notifierOf(*container, appThemeProvider).set(AppTheme::dark());
    const QLabel* text = notice()->findChild<QLabel*>(QStringLiteral("offlineNoticeText"));
    EXPECT_EQ(text->palette().color(QPalette::WindowText), AppTheme::dark().colorScheme.onSurface);
    EXPECT_TRUE(
        notice()->styleSheet().contains(AppTheme::dark().colorScheme.outlineVariant.name()));

    server.faults().clear("store_config.php");
    ASSERT_TRUE(waitUntil([&] { return !view->backendWarningShown(); }));
    EXPECT_EQ(view->child()->geometry(), view->rect());
}

}  // namespace
}  // namespace sync_engine_test
