#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

#include "core/sync/sync_service.h"
#include "data/sync/sync_fixture.h"
#include "support/test_clock.h"
#include "sync_test_server.h"

namespace sync_engine_test {

inline constexpr char kCode[] = "K7QX2MZP9A";
inline constexpr char kBusiness[] = "b1";

// Handles the main thread's events until the future is finished (a pass, a request): the
// thread sleeps in the event loop until the next event, and wakes at once when the future
// finishes. The limit is generous, for a machine under load.
template <class T>
void waitFor(const QFuture<T>& future, int limitMs = 60000) {
    if (!future.isFinished()) {
        QFutureWatcher<T> watcher;
        QSignalSpy finished(&watcher, &QFutureWatcherBase::finished);
        watcher.setFuture(future);
        static_cast<void>(finished.wait(limitMs));
    }
    ASSERT_TRUE(future.isFinished()) << "the operation did not finish";
}

// Handles events until the condition holds; false when it still does not after the limit.
template <class F>
[[nodiscard]] bool waitUntil(F condition, int limitMs = 60000) {
    return QTest::qWaitFor([&] { return bool(condition()); }, limitMs);
}

// Lets `times` periods of `intervalMs` pass, as counted by a timer of that period: a timer of
// the code under test with that period, had it still been running, would have fired meanwhile.
inline void waitOutIntervals(int intervalMs, int times) {
    QTimer clock;
    int fired = 0;
    QObject::connect(&clock, &QTimer::timeout, [&fired] { ++fired; });
    clock.start(intervalMs);
    static_cast<void>(QTest::qWaitFor([&] { return fired >= times; }, 60000 + intervalMs * times));
}

// A real database file, the loopback sync server, and an engine pointed at it with a clock
// the test moves by hand and its trace collected.
class SyncEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        ASSERT_NE(server.listenOnLoopback(), 0);
        clock->set(QDateTime(QDate(2026, 12, 18), QTime(10, 0)));
    }
    void TearDown() override {
        if (engine) {
            engine->stop();
            // A pass asked for by a socket may still run; it must not outlive the test.
            EXPECT_TRUE(waitUntil([&] { return !engine->isRunning(); }))
                << "the engine's pass did not end";
        }
        // Lets the last answers and watcher deliveries land before the server goes.
        QTest::qWait(25);
    }

    SyncServiceOptions options() {
        SyncServiceOptions o;
        o.baseUrl = server.baseUrl().toString();
        o.clock = clock;
        o.log = [this](const QString& line) { logs << line; };
        o.timeouts = SyncTimeouts{3000, 3000, 3000, 3000};
        o.assetDirectory = t.dir.path();
        return o;
    }

    std::shared_ptr<SyncService> makeEngine(SyncServiceHooks hooks = {}) {
        engine = SyncService::create(t.db, options(), std::move(hooks));
        return engine;
    }

    // One pass, waited for; the engine is made when the test has none yet.
    void runPass(bool startup = false) {
        if (!engine) makeEngine();
        waitFor(engine->runOnce(startup));
    }

    // A business with its own row pending, switched on with the given code.
    void addBusiness(const QString& id = kBusiness, const QString& code = kCode,
                     bool enabled = true) {
        t.exec(QStringLiteral("INSERT INTO businesses (id, name, discount_value, created_at, "
                              "sync_enabled, sync_code) VALUES (?, 'Shop', 1000, 100, ?, ?)"),
               {id, int64_t(enabled ? 1 : 0), code});
    }
    void addProduct(const QString& id, const QString& business = kBusiness,
                    const SqliteValue& image = std::monostate()) {
        t.exec(QStringLiteral("INSERT INTO products (id, business_id, name, price, cost_price, "
                              "stock_qty, image, created_at, updated_at) VALUES (?, ?, 'Tea', "
                              "1250, 333, 7, ?, 100, 100)"),
               {id, business, image});
    }

    QString status(const QString& table, const QString& id) {
        return backoffice_test::status(t, table, id);
    }
    QString lastError(const QString& business = kBusiness) {
        return t.text(QStringLiteral("SELECT last_error FROM sync_states WHERE business_id = ?"),
                      {business});
    }
    int64_t countWhere(const QString& table, const QString& syncStatus) {
        return t.count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE sync_status = ?").arg(table),
                       {syncStatus});
    }
    BusinessRecord* serverBusiness(const QString& id = kBusiness) {
        return server.state().businessById(id);
    }
    const Json* serverRow(const QString& table, const QString& id,
                          const QString& business = kBusiness) {
        BusinessRecord* b = serverBusiness(business);
        return b ? b->row(table, id) : nullptr;
    }
    int requests(const char* script) { return server.faults().requestCount(script); }
    int logCount(const QString& text) const {
        int n = 0;
        for (const QString& line : logs) n += line.contains(text) ? 1 : 0;
        return n;
    }
    bool logged(const QString& text) const { return logCount(text) > 0; }

    TestDb t;
    SyncTestServer server;
    // The database's clock: rows and the engine tell the same time.
    std::shared_ptr<TestClock> clock = t.clock;
    QStringList logs;
    std::shared_ptr<SyncService> engine;
};

}  // namespace sync_engine_test
