#include "startup/sync_bootstrap.h"

#include <QTcpServer>

#include "core/lifecycle/app_lifecycle_observer.h"
#include "core/providers/anonymous_usage_service.h"
#include "core/providers/app_bootstrap_provider.h"
#include "core/providers/database_provider.h"
#include "core/sync/sync_service_provider.h"
#include "features/business/providers/business_selection_provider.h"
#include "sync/engine/sync_engine_fixture.h"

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
    SyncBootstrap* mount(const QString& base) {
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            databaseProvider.overrideWith([this](Ref&) { return t.db; }),
            appBootstrapProvider.overrideWith(
                [](Ref&) { return QtFuture::makeReadyFuture(std::monostate{}); }),
            syncServiceProvider.overrideWith(
                [this](Ref&) -> std::shared_ptr<SyncEngine> { return fake; }),
            anonymousUsageServiceProvider.overrideWith(
                [this](Ref&) -> std::shared_ptr<AnonymousUsageService> { return usage; }),
            syncServiceOptionsProvider.overrideWith([base](Ref&) {
                SyncServiceOptions o;
                o.baseUrl = base;
                return o;
            }),
            syncBootstrapTimingProvider.overrideWithValue(
                SyncBootstrapTiming{30, 6, 500, 500, 500}),
        });
        view = std::make_unique<SyncBootstrap>(*container, new QWidget());
        view->resize(800, 600);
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
        return waitUntil([&] { return !view->probing(); }, 5000);
    }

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
    const int probes = requests("store_config.php");
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(requests("store_config.php"), probes);  // probing stopped at the first answer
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
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(seen, 0);
    fake->setBusy(false);
    EXPECT_TRUE(waitUntil([&] { return seen == 1; }));
}

}  // namespace
}  // namespace sync_engine_test
