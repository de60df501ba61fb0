#include <QFile>
#include <QtEndian>

#include "sync_engine_fixture.h"

namespace sync_engine_test {
namespace {

using RunLoopTest = SyncEngineTest;

// The delay the engine set after its last failed pass.
int64_t delayAfter(const SyncService& engine, const QDateTime& now) {
    return now.secsTo(*engine.nextRetryAt());
}

TEST_F(RunLoopTest, RequestsDuringAPassBecomeExactlyOneRerun) {
    addBusiness();
    SyncServiceOptions o = options();
    // Only the passes asked for here may run: the start-up pass leaves the claimed device row
    // waiting, whose local-change check, like the socket's greeting, would ask for a pass of
    // its own whenever a slow machine lets it land after the rerun has begun.
    o.intervals.periodicMs = 3600000;
    o.intervals.localChangeDebounceMs = 3600000;
    o.intervals.realtimeSyncDelayMs = 3600000;
    engine = SyncService::create(t.db, o);
    server.faults().set("sync_policy_status.php", {.delayMs = 200, .times = 1});
    engine->start();  // the start-up pass, held up by the server
    ASSERT_TRUE(engine->isRunning());
    for (int i = 0; i < 3; ++i) {
        const QFuture<void> during = engine->runOnce();
        EXPECT_TRUE(during.isFinished());
    }
    // A further rerun would start in the same step that ends the second pass, and be counted
    // once it has ended too.
    ASSERT_TRUE(waitUntil([&] {
        return logCount("Sync run completed successfully") >= 2 && !engine->isRunning();
    })) << logs.join('\n').toStdString();
    EXPECT_EQ(logCount("Sync run started"), 2) << logs.join('\n').toStdString();
}

TEST_F(RunLoopTest, FailuresBackOffTwoTwoFourUpToAHundredAndTwentySeconds) {
    addBusiness();
    server.faults().set("sync_push.php", {.status = 500});
    std::vector<int64_t> delays;
    for (int i = 0; i < 10; ++i) {
        runPass();
        delays.push_back(delayAfter(*engine, clock->now()));
        clock->set(*engine->nextRetryAt());
    }
    EXPECT_EQ(delays, (std::vector<int64_t>{2, 2, 4, 8, 16, 32, 64, 120, 120, 120}));
    EXPECT_TRUE(logged("Sync run finished with failures. retry_in=120s"));
}

TEST_F(RunLoopTest, PassesAskedForDuringTheBackoffAreSkipped) {
    addBusiness();
    server.faults().set("sync_push.php", {.status = 500, .times = 1});
    runPass();
    ASSERT_EQ(engine->consecutiveFailures(), 1);
    const int pushes = requests("sync_push.php");

    clock->set(clock->now().addSecs(1));
    runPass();
    EXPECT_TRUE(logged("due to retry backoff"));
    EXPECT_EQ(requests("sync_push.php"), pushes);

    clock->set(clock->now().addSecs(2));
    runPass();
    EXPECT_GT(requests("sync_push.php"), pushes);
    EXPECT_EQ(engine->consecutiveFailures(), 0);
    EXPECT_FALSE(engine->nextRetryAt().has_value());
    EXPECT_EQ(status("businesses", kBusiness), "synced");
}

TEST_F(RunLoopTest, AClockSetBackADayStillEndsTheBackoffAfterItsDelay) {
    addBusiness();
    server.faults().set("sync_push.php", {.status = 500, .times = 1});
    runPass();
    ASSERT_EQ(engine->consecutiveFailures(), 1);
    const int pushes = requests("sync_push.php");

    // The machine's clock is corrected a day back right after the failure.
    clock->set(clock->now().addDays(-1));
    runPass();
    EXPECT_TRUE(logged("due to retry backoff"));
    EXPECT_EQ(requests("sync_push.php"), pushes);

    clock->advance(2000);
    runPass();
    EXPECT_GT(requests("sync_push.php"), pushes);
    EXPECT_EQ(engine->consecutiveFailures(), 0);
    EXPECT_EQ(status("businesses", kBusiness), "synced");
}

TEST_F(RunLoopTest, APassThatThrowsStillEndsAndCountsAFailure) {
    addBusiness();
    makeEngine();
    t.db->close();  // every database job fails from here on
    runPass();
    EXPECT_TRUE(logged("Sync run crashed: "));
    EXPECT_TRUE(logged("Sync run failed. retry_in=2s"));
    EXPECT_FALSE(engine->isRunning());
    EXPECT_EQ(engine->consecutiveFailures(), 1);
}

TEST_F(RunLoopTest, WhileEveryBusinessIsOffOnlyOnePassPerProbeIntervalRuns) {
    addBusiness(kBusiness, kCode, false);
    runPass(true);  // the start-up pass always runs
    ASSERT_EQ(engine->nextPolicyProbeAt(), clock->now().addSecs(180));
    const int probes = requests("sync_policy_status.php");
    EXPECT_EQ(probes, 1);

    clock->set(clock->now().addSecs(60));
    runPass();
    EXPECT_TRUE(logged("Skip sync run: all businesses have sync disabled"));
    EXPECT_EQ(requests("sync_policy_status.php"), probes);

    clock->set(clock->now().addSecs(120));
    runPass();
    EXPECT_EQ(requests("sync_policy_status.php"), probes + 1);
    EXPECT_EQ(requests("sync_push.php"), 0);
}

TEST_F(RunLoopTest, AClockSetBackADayKeepsOneAllOffProbePerInterval) {
    addBusiness(kBusiness, kCode, false);
    runPass(true);
    const int probes = requests("sync_policy_status.php");

    clock->set(clock->now().addDays(-1));
    clock->advance(60'000);
    runPass();
    EXPECT_EQ(requests("sync_policy_status.php"), probes);

    clock->advance(120'000);
    runPass();
    EXPECT_EQ(requests("sync_policy_status.php"), probes + 1);
}

TEST_F(RunLoopTest, WithoutBusinessesEveryPassRuns) {
    runPass();
    runPass();
    EXPECT_EQ(logCount("Found 0 businesses"), 2);
    EXPECT_FALSE(engine->nextPolicyProbeAt().has_value());
}

TEST_F(RunLoopTest, AnEmptyServerUrlSkipsThePassWithoutAFailure) {
    SyncServiceOptions o = options();
    o.baseUrl = QStringLiteral("  ");
    engine = SyncService::create(t.db, o);
    runPass();
    EXPECT_TRUE(logged("Skipped: server URL is empty"));
    EXPECT_EQ(engine->consecutiveFailures(), 0);
}

TEST_F(RunLoopTest, LocalChangesOfAnEnabledBusinessStartAPassAndThoseOfADisabledOneDoNot) {
    addBusiness(kBusiness, kCode, false);
    SyncServiceOptions o = options();
    o.intervals.localChangeDebounceMs = 10;
    o.intervals.periodicMs = 3600000;
    engine = SyncService::create(t.db, o);
    engine->start();
    ASSERT_TRUE(waitUntil([&] { return !engine->isRunning() && logged("Sync run completed"); }));
    logs.clear();

    // The check that follows a change says what it found; a pass it asks for starts at once.
    addProduct("p1");
    t.db->notifyUpdates({TableUpdate{QStringLiteral("products"), UpdateKind::insert}});
    ASSERT_TRUE(waitUntil([&] { return logged("Local changes checked"); }))
        << logs.join('\n').toStdString();
    EXPECT_TRUE(logged("Local changes checked: no business with online sync has rows waiting"));
    EXPECT_FALSE(logged("Sync run started"));

    logs.clear();
    t.exec(QStringLiteral("UPDATE businesses SET sync_enabled = 1"));
    t.db->notifyUpdates({TableUpdate{QStringLiteral("products"), UpdateKind::update}});
    ASSERT_TRUE(waitUntil([&] { return logged("Local changes checked"); }));
    EXPECT_TRUE(logged("Local changes checked: business b1 has rows waiting"));
    EXPECT_TRUE(logged("Sync run started"));
    ASSERT_TRUE(waitUntil([&] { return logged("Sync run completed"); }));
    EXPECT_EQ(status("products", "p1"), "synced");
}

TEST_F(RunLoopTest, StopDuringAPassLeavesNoRerunAndNoTimer) {
    addBusiness();
    SyncServiceOptions o = options();
    o.intervals.periodicMs = 20;
    engine = SyncService::create(t.db, o);
    server.faults().set("sync_policy_status.php", {.delayMs = 200, .times = 1});
    engine->start();
    ASSERT_TRUE(engine->isRunning());
    engine->runOnce();  // remembered as a rerun
    engine->stop();
    ASSERT_TRUE(waitUntil([&] { return !engine->isRunning(); }));
    // Twenty periods of the stopped timer pass by a timer of the same period.
    waitOutIntervals(o.intervals.periodicMs, 20);
    EXPECT_EQ(logCount("Sync run started"), 1);
}

// The pass under way at the stop goes on to its end but writes nothing more: here its pull
// answer, held back by the server, arrives after the stop.
TEST_F(RunLoopTest, APassUnderWayWhenTheEngineStopsWritesNothingMore) {
    addBusiness();
    t.preferences->setBool(BusinessImporter::reconciliationPreferenceKey(kBusiness), true);
    runPass();
    ASSERT_TRUE(logged("Sync run completed successfully")) << logs.join('\n').toStdString();
    const int64_t cursor = await(t.db->lastPulledCursorForBusiness(kBusiness));
    serverBusiness()->appendChange(ChangeEntry{0, QStringLiteral("device-elsewhere"),
                                               QStringLiteral("products"), QStringLiteral("p9"),
                                               QStringLiteral("upsert"),
                                               Json{{"id", "p9"},
                                                    {"business_id", kBusiness},
                                                    {"name", "Late"},
                                                    {"price", 1.0},
                                                    {"cost_price", 0.5},
                                                    {"created_at", 100},
                                                    {"updated_at", 100}}});
    logs.clear();
    const int pulls = requests("sync_pull.php");
    server.faults().set("sync_pull.php", {.delayMs = 1500, .times = 1});

    const QFuture<void> pass = engine->runOnce();
    ASSERT_TRUE(waitUntil([&] { return requests("sync_pull.php") == pulls + 1; }));
    const QFuture<void> settled = engine->stopAndWait();
    EXPECT_FALSE(settled.isFinished()) << "the pass is still waiting for its answer";
    waitFor(settled);
    EXPECT_TRUE(pass.isFinished());
    EXPECT_FALSE(engine->isRunning());

    EXPECT_EQ(t.count(QStringLiteral("SELECT COUNT(*) FROM products WHERE id = 'p9'")), 0);
    EXPECT_EQ(await(t.db->lastPulledCursorForBusiness(kBusiness)), cursor);
    EXPECT_EQ(lastError(), "<null>");
    EXPECT_FALSE(logged("Pull applied"));
    EXPECT_FALSE(logged("Pull failed"));
    EXPECT_TRUE(logged("Sync run ended: the service stopped")) << logs.join('\n').toStdString();
    EXPECT_EQ(engine->consecutiveFailures(), 0);
    EXPECT_EQ(requests("sync_health_report.php"), 1) << "only the first pass reported";
}

// The auth-epoch wipe is decided inside a pass; it starts only once that pass has ended.
TEST_F(RunLoopTest, TheAuthEpochWipeStartsAfterItsPassHasEnded) {
    addBusiness();
    t.preferences->setBool(BusinessImporter::reconciliationPreferenceKey(kBusiness), true);
    std::vector<bool> runningAtWipe;
    SyncServiceHooks hooks;
    hooks.signedInBusinessId = [] { return std::optional<QString>(QString(kBusiness)); };
    hooks.wipeDevice = [&] {
        runningAtWipe.push_back(engine->isRunning());
        return QtFuture::makeReadyFuture();
    };
    makeEngine(hooks);
    runPass();
    ASSERT_TRUE(runningAtWipe.empty());
    serverBusiness()->authEpoch = 3;
    runPass();
    EXPECT_EQ(runningAtWipe, std::vector<bool>{false});
    EXPECT_TRUE(logged("Pairing code was regenerated on another device"));
    EXPECT_TRUE(logged("Sync run ended: the service stopped"));
    EXPECT_EQ(logCount("Sync run completed successfully"), 1) << "only the first pass";
}

// With nobody of the business signed in, a raised auth epoch is only recorded, and the pass
// goes on to its health report.
TEST_F(RunLoopTest, ARaisedAuthEpochWithNobodySignedInIsRecordedAndThePassEnds) {
    addBusiness();
    t.preferences->setBool(BusinessImporter::reconciliationPreferenceKey(kBusiness), true);
    int wipes = 0;
    SyncServiceHooks hooks;
    hooks.signedInBusinessId = [] { return std::optional<QString>(); };
    hooks.wipeDevice = [&] {
        ++wipes;
        return QtFuture::makeReadyFuture();
    };
    makeEngine(hooks);
    runPass();
    serverBusiness()->authEpoch = 3;
    runPass();
    EXPECT_EQ(wipes, 0);
    EXPECT_EQ(await(t.db->lastKnownAuthEpochForBusiness(kBusiness)), 3);
    EXPECT_EQ(requests("sync_health_report.php"), 2);
    EXPECT_EQ(logCount("Sync run completed successfully"), 2);
}

TEST_F(RunLoopTest, TheHealthReportFollowsThePullAndCarriesTheCounts) {
    addBusiness();
    // Without the one-time reconciliation, whose claimed device row would wait for push too.
    t.preferences->setBool(BusinessImporter::reconciliationPreferenceKey(kBusiness), true);
    runPass();
    ASSERT_EQ(requests("sync_health_report.php"), 1);
    addProduct("p1");
    addProduct("p2");
    server.faults().set(
        "sync_push.php",
        {.body = QByteArray(R"({"ok": true, "applied": {"products": ["p1"]}})"), .times = 1});
    runPass();
    ASSERT_EQ(requests("sync_health_report.php"), 2);
    const HealthReport& report = serverBusiness()->healthReports.at(engine->deviceId());
    EXPECT_EQ(report.failedRows, 1);
    EXPECT_EQ(report.pendingRows, 0);
    EXPECT_TRUE(report.lastError.is_null());
}

// The close of a business's turn follows the page its pull applied: the report carries the
// cursor the page stored, an old synced tombstone is purged, a raised auth epoch recorded.
TEST_F(RunLoopTest, TheCloseOfATurnFollowsThePageThePullApplied) {
    addBusiness();
    t.preferences->setBool(BusinessImporter::reconciliationPreferenceKey(kBusiness), true);
    runPass();
    addProduct("p1");
    const int64_t monthsAgo = clock->now().addDays(-40).toSecsSinceEpoch();
    t.exec(QStringLiteral("INSERT INTO sync_tombstones (id, business_id, target_table, "
                          "target_row_id, deleted_at, sync_status) VALUES ('t1', ?, 'products', "
                          "'gone', ?, 'synced')"),
           {QString(kBusiness), monthsAgo});
    serverBusiness()->authEpoch = 4;
    runPass();
    ASSERT_TRUE(logged("Pull applied: {products: 1}")) << logs.join('\n').toStdString();
    const int64_t cursor = await(t.db->lastPulledCursorForBusiness(kBusiness));
    EXPECT_EQ(cursor, serverBusiness()->lastCursor);
    const HealthReport& report = serverBusiness()->healthReports.at(engine->deviceId());
    EXPECT_EQ(report.localCursor, cursor);
    EXPECT_EQ(report.pendingRows, 0);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM sync_tombstones WHERE id = 't1'"), 0);
    EXPECT_EQ(await(t.db->lastKnownAuthEpochForBusiness(kBusiness)), 4);
}

}  // namespace
}  // namespace sync_engine_test

namespace sync_engine_test {
namespace {

// The file change counter of a database file (bytes 24 to 27 of its header): SQLite raises
// it with every transaction that writes to the file.
uint32_t fileChangeCounter(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray header = file.read(28);
    if (header.size() < 28) return 0;
    return qFromBigEndian<quint32>(header.constData() + 24);
}

// A till with nothing to push and nothing to pull passes every 10 s all day: such a pass
// writes nothing to the shop's file, neither its pull time nor a tombstone purge.
TEST_F(RunLoopTest, APassWithNothingToPushOrPullWritesNothing) {
    addBusiness();
    addProduct("p1");
    // A synced tombstone too young to purge: the purge of every pass finds nothing.
    t.exec(QStringLiteral("INSERT INTO sync_tombstones (id, business_id, target_table, "
                          "target_row_id, deleted_at) VALUES ('t1', ?, 'customers', 'gone', ?)"),
           {QString(kBusiness), int64_t(clock->now().toMSecsSinceEpoch())});
    runPass();
    runPass();
    ASSERT_EQ(t.count("SELECT COUNT(*) FROM sync_tombstones WHERE sync_status = 'synced'"), 1);
    ASSERT_EQ(lastError(), "<null>");
    const QString file = t.dir.file("tallymar.db.sqlite");
    const uint32_t before = fileChangeCounter(file);
    ASSERT_GT(before, 0u);
    const int pulls = requests("sync_pull.php");

    for (int i = 0; i < 3; ++i) {
        clock->advance(10000);
        runPass();
    }
    EXPECT_EQ(requests("sync_pull.php"), pulls + 3) << "the passes ran and pulled";
    EXPECT_EQ(fileChangeCounter(file), before) << logs.join('\n').toStdString();

    // A pass that has something to do still records it.
    addProduct("p2");
    runPass();
    EXPECT_GT(fileChangeCounter(file), before);
    EXPECT_EQ(status("products", "p2"), "synced");
}

}  // namespace
}  // namespace sync_engine_test
