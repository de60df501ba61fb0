#include <QSignalSpy>
#include <future>

#include "core/sync/sync_socket.h"
#include "sync_engine_fixture.h"

namespace sync_engine_test {
namespace {

class RealtimeTest : public SyncEngineTest {
protected:
    SyncServiceOptions fastOptions() {
        SyncServiceOptions o = options();
        o.intervals.periodicMs = 600000;  // passes only when asked for
        o.intervals.realtimeSyncDelayMs = 20;
        o.intervals.realtimeReconnectUnitMs = 5;
        o.intervals.realtimeConnectTimeoutMs = 2000;
        return o;
    }
    void startEngine() {
        engine = SyncService::create(t.db, fastOptions());
        engine->start();
    }
    int authenticated(const QString& business = kBusiness) {
        return server.sockets().authenticatedCount(business);
    }
};

TEST(RealtimeSocket, ReconnectDelaysAndSocketAddresses) {
    const int expected[] = {2, 2, 4, 8, 16, 32, 32, 32};
    for (int n = 0; n < 8; ++n) EXPECT_EQ(realtimeReconnectDelayUnits(n), expected[n]) << n;
    EXPECT_EQ(realtimeSocketUrl("https://h.example/api").toString(),
              "wss://h.example/api/sync/socket");
    EXPECT_EQ(realtimeSocketUrl("http://127.0.0.1:81/api/").toString(),
              "ws://127.0.0.1:81/api/sync/socket");
}

TEST_F(RealtimeTest, OneSocketPerWantedBusinessFollowingSwitchAndCode) {
    addBusiness("b1", kCode);
    addBusiness("b2", "M3NP4QRS5T");
    addBusiness("b3", "P9QR8ST7UV", false);  // switched off
    startEngine();
    ASSERT_TRUE(waitUntil([&] { return authenticated("b1") == 1 && authenticated("b2") == 1; }))
        << logs.join('\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return !engine->isRunning(); }));
    EXPECT_EQ(authenticated("b3"), 0);

    // b2 switched off (here and on the server); b1 given a new code: after the next pass b2
    // has no socket and b1 a new one.
    QSignalSpy authenticatedSpy(&server.sockets(), &SocketHub::authenticated);
    t.exec("UPDATE businesses SET sync_enabled = 0 WHERE id = 'b2'");
    server.state().businessById("b2")->syncEnabled = false;
    server.state().rotateSyncCode(*server.state().businessById("b1"), "W2XY3ZA4BC");
    t.exec("UPDATE businesses SET sync_code = 'W2XY3ZA4BC' WHERE id = 'b1'");
    waitFor(engine->runOnce());
    ASSERT_TRUE(waitUntil([&] {
        return authenticated("b2") == 0 && authenticatedSpy.count() == 1 &&
               server.sockets().openCount() == 1;
    })) << logs.join('\n').toStdString();
    EXPECT_EQ(authenticatedSpy.at(0).at(0).toString(), "b1");
    EXPECT_EQ(authenticated("b1"), 1);

    engine->stop();
    EXPECT_TRUE(waitUntil([&] { return server.sockets().openCount() == 0; }));
}

// A business switched on while a refresh is under way, after that refresh read the
// businesses: the refresh asked for meanwhile runs after it and opens the business's socket.
TEST_F(RealtimeTest, ARefreshAskedForDuringOneRunsAfterIt) {
    addBusiness("b1", kCode);
    addBusiness("b2", "M3NP4QRS5T", false);
    server.state().createBusiness("b1", kCode);
    server.state().createBusiness("b2", "M3NP4QRS5T");
    auto context = std::make_shared<SyncContext>(SyncContext{t.db, fastOptions()});
    SyncRealtimeSockets::Hooks hooks;
    hooks.stopped = [] { return false; };
    hooks.deviceId = [] { return QStringLiteral("device-1"); };
    hooks.requestSync = [] {};
    auto sockets = std::make_shared<SyncRealtimeSockets>(context, std::move(hooks));

    // The worker is held, so the first refresh's read and the switch run in that order
    // while the main thread does not yet see the read's answer.
    std::promise<void> release;
    QFuture<void> held =
        t.db->run([gate = release.get_future().share()](DbSession&) { gate.wait(); });
    sockets->refresh();
    QFuture<void> switched = t.db->run([](DbSession& s) {
        s.execute(QStringLiteral("UPDATE businesses SET sync_enabled = 1 WHERE id = 'b2'"));
    });
    release.set_value();
    switched.waitForFinished();
    sockets->refresh();

    EXPECT_TRUE(waitUntil([&] { return authenticated("b1") == 1 && authenticated("b2") == 1; }))
        << logs.join('\n').toStdString();
    EXPECT_EQ(sockets->connectionCount(), 2);
    sockets->disposeAll();
    EXPECT_TRUE(waitUntil([&] { return server.sockets().openCount() == 0; }));
    held.waitForFinished();
}

TEST_F(RealtimeTest, ARefusedTokenIsRetriedWithTheDelayUntilAuthentication) {
    addBusiness();
    server.state().createBusiness(kBusiness, kCode);
    server.faults().set("sync_socket_token.php", {.status = 401, .times = 4});
    startEngine();
    ASSERT_TRUE(waitUntil([&] { return authenticated() == 1; })) << logs.join('\n').toStdString();
    EXPECT_EQ(logCount("Realtime connection deferred for b1: Exception: socket token HTTP 401"), 4);
    EXPECT_EQ(requests("sync_socket_token.php"), 5);

    // After "auth_ok" a lost socket comes back after the first delay again.
    server.faults().resetCounts();
    server.state().removeBusiness(kBusiness);  // the server closes the business's sockets
    server.state().createBusiness(kBusiness, kCode);
    EXPECT_TRUE(waitUntil([&] { return authenticated() == 1; }));
    EXPECT_GE(requests("sync_socket_token.php"), 1);
}

TEST_F(RealtimeTest, AConnectionUnderWayWhenTheEngineStopsIsClosedAndNotRetried) {
    addBusiness();
    server.state().createBusiness(kBusiness, kCode);
    server.faults().set("sync_socket_token.php", {.delayMs = 150, .times = 1});
    QSignalSpy answered(&server, &SyncTestServer::requestFinished);
    startEngine();
    ASSERT_TRUE(waitUntil([&] { return requests("sync_socket_token.php") == 1; }));
    engine->stop();
    // The token arrives after the stop; the socket it opens is closed at once.
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& call : answered) {
            if (call.at(1).toString().endsWith("sync_socket_token.php")) return true;
        }
        return false;
    }));
    // Ten times the longest reconnection delay: a retry, had one been planned, went out.
    const SyncServiceOptions o = fastOptions();
    waitOutIntervals(o.intervals.realtimeReconnectUnitMs * realtimeReconnectDelayUnits(99), 10);
    EXPECT_TRUE(waitUntil([&] { return server.sockets().openCount() == 0; }));
    EXPECT_EQ(authenticated(), 0);
    EXPECT_EQ(requests("sync_socket_token.php"), 1);
    EXPECT_FALSE(logged("Realtime connection deferred"));
}

TEST_F(RealtimeTest, TheSecondDeviceStartsAPassWhenTheFirstPushes) {
    // Device B listens; device A pushes a change of the same business.
    addBusiness();
    server.state().createBusiness(kBusiness, kCode);
    startEngine();
    ASSERT_TRUE(waitUntil([&] { return authenticated() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return !engine->isRunning(); }));
    const int passesBefore = logCount("Sync run started");

    TestDb a;
    a.exec(
        "INSERT INTO businesses (id, name, discount_value, created_at, sync_enabled, sync_code) "
        "VALUES (?, 'Shop', 0, 100, 1, ?)",
        {QString(kBusiness), QString(kCode)});
    a.exec(
        "INSERT INTO products (id, business_id, name, price, cost_price, stock_qty, "
        "created_at, updated_at) VALUES ('p9', ?, 'Tea', 100, 50, 1, 100, 100)",
        {QString(kBusiness)});
    SyncServiceOptions o = fastOptions();
    o.assetDirectory = a.dir.path();
    o.log = [](const QString&) {};
    auto first = SyncService::create(a.db, o);
    waitFor(first->runOnce());
    ASSERT_NE(serverRow("products", "p9"), nullptr);

    EXPECT_TRUE(waitUntil([&] { return logCount("Sync run started") > passesBefore; }))
        << logs.join('\n').toStdString();
    first->stop();
}

// Tills woken by one notice would pass at the same moment: one that holds rows edited here
// waits a random time below two seconds first; one without asks for its pass at once.
TEST_F(RealtimeTest, ANoticeToATillHoldingEditedRowsIsSpreadByARandomShortWait) {
    addBusiness();
    addProduct("p1");
    server.state().createBusiness(kBusiness, kCode);
    startEngine();
    ASSERT_TRUE(waitUntil([&] { return authenticated() == 1 && !engine->isRunning(); }));
    ASSERT_EQ(status("products", "p1"), "synced");

    TestDb a;
    a.exec(
        "INSERT INTO businesses (id, name, discount_value, created_at, sync_enabled, sync_code) "
        "VALUES (?, 'Shop', 0, 100, 1, ?)",
        {QString(kBusiness), QString(kCode)});
    SyncServiceOptions o = fastOptions();
    o.assetDirectory = a.dir.path();
    o.log = [](const QString&) {};
    auto first = SyncService::create(a.db, o);
    const auto pushFromTheOtherTill = [&](const QString& customer) {
        a.exec("INSERT INTO customers (id, business_id, name, created_at) VALUES (?, ?, 'Ann', 1)",
               {customer, QString(kBusiness)});
        first->clearRetryBackoff();
        waitFor(first->runOnce());
    };

    const int before = logCount("Sync run started");
    pushFromTheOtherTill("c1");
    ASSERT_TRUE(waitUntil([&] { return logCount("Sync run started") > before; }));
    ASSERT_TRUE(waitUntil([&] { return !engine->isRunning(); }));
    EXPECT_FALSE(logged("Realtime notice while edited rows wait"));

    t.exec("UPDATE products SET name = 'Green tea' WHERE id = 'p1'");
    pushFromTheOtherTill("c2");
    ASSERT_TRUE(waitUntil([&] { return logged("Realtime notice while edited rows wait"); }))
        << logs.join('\n').toStdString();
    for (const QString& line : logs) {
        static const QRegularExpression wait(QStringLiteral("pass in (\\d+) ms$"));
        const QRegularExpressionMatch m = wait.match(line);
        if (!line.startsWith("Realtime notice while edited rows wait") || !m.hasMatch()) continue;
        EXPECT_LT(m.captured(1).toInt(), 2000) << line.toStdString();
    }
    EXPECT_TRUE(waitUntil([&] { return status("products", "p1") == "synced"; }))
        << logs.join('\n').toStdString();
    first->stop();
}

TEST_F(RealtimeTest, ABurstOfNoticesAsksForOnePassAndOtherFramesAreIgnored) {
    addBusiness();
    server.state().createBusiness(kBusiness, kCode);
    SyncServiceOptions o = fastOptions();
    o.intervals.realtimeSyncDelayMs = 150;
    // The start-up pass leaves the claimed device row waiting; its local-change check would
    // add a pass of its own whenever a slow machine lets it land while another pass runs.
    o.intervals.localChangeDebounceMs = 3600000;
    engine = SyncService::create(t.db, o);
    engine->start();
    ASSERT_TRUE(waitUntil([&] { return authenticated() == 1; }));
    // The start-up pass, and the one "auth_ok" asked for (a rerun when it came during the
    // first).
    ASSERT_TRUE(waitUntil([&] {
        return logCount("Sync run started") >= 2 && !engine->isRunning();
    })) << logs.join('\n').toStdString();
    ASSERT_EQ(logCount("Sync run started"), 2) << logs.join('\n').toStdString();

    for (int i = 0; i < 3; ++i) server.state().announceChanges(kBusiness, QString());
    ASSERT_TRUE(waitUntil([&] {
        return logCount("Sync run started") >= 3 && !engine->isRunning();
    })) << logs.join('\n').toStdString();
    // A notice that asked for another pass would have had it after one delay.
    waitOutIntervals(o.intervals.realtimeSyncDelayMs, 5);
    EXPECT_EQ(logCount("Sync run started"), 3) << logs.join('\n').toStdString();
    EXPECT_EQ(authenticated(), 1);  // the socket stays open
}

// The socket carries notices of a few bytes: a message past its limit is refused, the socket
// closed and opened again; one at the limit is read.
TEST_F(RealtimeTest, AMessageLargerThanTheLimitIsRefusedAndTheSocketReconnects) {
    addBusiness();
    server.state().createBusiness(kBusiness, kCode);
    QSignalSpy authenticatedSpy(&server.sockets(), &SocketHub::authenticated);
    startEngine();
    ASSERT_TRUE(waitUntil([&] { return authenticated() == 1 && !engine->isRunning(); }));
    const int opened = authenticatedSpy.count();
    const auto notice = [](qsizetype bytes) {
        QString text = QStringLiteral("{\"type\":\"sync_available\",\"pad\":\"\"}");
        text.insert(text.size() - 2, QString(bytes - text.size(), QLatin1Char('x')));
        return text;
    };
    const QString refused = QStringLiteral("Realtime message larger than 65536 bytes refused");

    const int passes = logCount("Sync run started");
    server.sockets().sendToBusiness(kBusiness, notice(SyncRealtimeSockets::kMaxMessageBytes));
    ASSERT_TRUE(waitUntil([&] { return logCount("Sync run started") > passes; }));
    EXPECT_FALSE(logged(refused));

    server.sockets().sendToBusiness(kBusiness, notice(SyncRealtimeSockets::kMaxMessageBytes + 1));
    ASSERT_TRUE(waitUntil([&] { return logged(refused); })) << logs.join('\n').toStdString();
    EXPECT_TRUE(waitUntil([&] {
        return authenticatedSpy.count() > opened && authenticated() == 1;
    })) << logs.join('\n').toStdString();
}

}  // namespace
}  // namespace sync_engine_test
