// What the sync engine costs end to end through the loopback server: pushing 10,000 waiting
// rows, and pulling 10,000 records another device pushed, each with its floor (the same rows
// written in one transaction). Goal: each under 10 s and within 3x its floor plus the bytes
// over loopback HTTP.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QNetworkProxy>

#include "core/sync/sync_service.h"
#include "support/database_fixture.h"
#include "support/future_waits.h"
#include "support/test_clock.h"
#include "sync_test_server.h"

namespace {

constexpr int kRows = 10000;
const QString kBusiness = QStringLiteral("b1");
const QString kCode = QStringLiteral("K7QX2MZP9A");

bool waitFor(const QFuture<void>& future) { return finishes(future, 600000); }

SyncServiceOptions optionsFor(SyncTestServer& server, TestDb& db) {
    SyncServiceOptions o;
    o.baseUrl = server.baseUrl().toString();
    o.clock = db.clock;
    o.assetDirectory = db.dir.path();
    return o;
}

void addBusiness(TestDb& db, const char* status) {
    db.exec(QStringLiteral("INSERT INTO businesses (id, name, created_at, sync_enabled, sync_code, "
                           "sync_status) VALUES (?, 'Shop', 100, 1, ?, ?)"),
            {kBusiness, kCode, QString::fromLatin1(status)});
}

void addProducts(TestDb& db) {
    db.exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO products (id, business_id, name, price, created_at, updated_at) "
                "SELECT printf('p%05d', i), ?, 'Item ' || i, 150, 100, 100 FROM n"),
            {int64_t(kRows), kBusiness});
}

int64_t waiting(TestDb& db) {
    return db.count(QStringLiteral("SELECT COUNT(*) FROM products WHERE sync_status != 'synced'"));
}

// Passes until every row is pushed; one pass takes at most 600 rows.
bool pushEverything(SyncService& engine, TestDb& db) {
    while (waiting(db) > 0) {
        engine.clearRetryBackoff();
        if (!waitFor(engine.runOnce())) return false;
    }
    return true;
}

void BM_PushTenThousandWaitingRows(benchmark::State& state) {
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    for (auto _ : state) {
        state.PauseTiming();
        SyncTestServer server;
        server.listenOnLoopback();
        TestDb db;
        addBusiness(db, "pending");
        addProducts(db);
        auto engine = SyncService::create(db.db, optionsFor(server, db));
        state.ResumeTiming();
        if (!pushEverything(*engine, db)) state.SkipWithError("a pass did not end");
        state.PauseTiming();
        engine->stop();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PushTenThousandWaitingRows)->Unit(benchmark::kMillisecond)->Iterations(1);

// Passes of a second device until it holds every row the first one pushed.
void BM_PullTenThousandRecords(benchmark::State& state) {
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    for (auto _ : state) {
        state.PauseTiming();
        SyncTestServer server;
        server.listenOnLoopback();
        TestDb till;
        addBusiness(till, "pending");
        addProducts(till);
        auto pusher = SyncService::create(till.db, optionsFor(server, till));
        pushEverything(*pusher, till);
        pusher->stop();
        TestDb other;
        addBusiness(other, "synced");
        other.preferences->setBool(
            QStringLiteral("tallymar_sync_snapshot_reconciled_v11_") + kBusiness, true);
        auto engine = SyncService::create(other.db, optionsFor(server, other));
        const int64_t last = server.state().businessById(kBusiness)->lastCursor;
        state.ResumeTiming();
        while (await(other.db->lastPulledCursorForBusiness(kBusiness)) < last) {
            engine->clearRetryBackoff();
            if (!waitFor(engine->runOnce())) state.SkipWithError("a pass did not end");
        }
        state.PauseTiming();
        if (other.count(QStringLiteral("SELECT COUNT(*) FROM products")) != kRows) {
            state.SkipWithError("rows missing after the pull");
        }
        engine->stop();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PullTenThousandRecords)->Unit(benchmark::kMillisecond)->Iterations(1);

// The floor: the same rows written and marked in one transaction.
void BM_FloorTenThousandRowsInOneTransaction(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        TestDb db;
        addBusiness(db, "synced");
        state.ResumeTiming();
        addProducts(db);
        db.exec(QStringLiteral("UPDATE products SET sync_status = 'synced'"));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FloorTenThousandRowsInOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
