// What the sync engine costs end to end through the loopback server: pushing 10,000 waiting
// rows, and pulling 10,000 records another device pushed (products alone, and products with
// a stock adjustment of each), beside two floors: the same rows written in one transaction,
// and the bytes a push of them moves (its batches and their answers, and the pages of its own
// rows the push's passes pull back) or every exchange of the pull's passes (policy, pages,
// health reports; the pages alone are given beside it), over loopback HTTP with the device's
// client and a server that only answers. Goal: each under 10 s and within 3x the sum of its
// floors.
#include <benchmark/benchmark.h>

#include <QAbstractHttpServer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QNetworkProxy>
#include <QTimer>
#include <optional>

#include "../perf/bench_files.h"
#include "../perf/paired_timing.h"
#include "core/database/db_session.h"
#include "core/database/sync_bookkeeping.h"
#include "core/sync/sync_http.h"
#include "core/sync/sync_push_records.h"
#include "core/sync/sync_pusher.h"
#include "core/sync/sync_service.h"
#include "prompt_ack_tcp_server.h"
#include "support/database_fixture.h"
#include "support/test_clock.h"
#include "sync_test_server.h"

namespace {

constexpr int kRows = 10000;
const QString kBusiness = QStringLiteral("b1");
const QString kCode = QStringLiteral("K7QX2MZP9A");
// Each figure is the median of this many runs; a shared machine slows some of them.
constexpr int kSamples = 5;

// Blocks in the event loop until the future finishes: the pass and the in-process server share
// this thread, so a wait that sleeps between checks would add its sleeps to every round trip
// and a wait that polls would take a core from the database thread.
template <class T>
bool waitFor(const QFuture<T>& future) {
    if (future.isFinished()) return true;
    QEventLoop loop;
    QFutureWatcher<T> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished()) loop.exec();
    return future.isFinished();
}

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

// Half the records as products, the other half as a stock adjustment of each: a device
// that takes an adjustment new to it moves its product's stock, which a shop's pull spends
// much of its time on (the products alone move none).
void addProductsWithStockMoves(TestDb& db) {
    db.exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO products (id, business_id, name, price, stock_qty, created_at, "
                "updated_at) SELECT printf('p%05d', i), ?, 'Item ' || i, 150, 10, 100, 100 FROM n"),
            {int64_t(kRows / 2), kBusiness});
    db.exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO stock_adjustments (id, business_id, product_id, quantity_delta, "
                "reason_code, created_at) SELECT printf('a%05d', i), ?, printf('p%05d', i), 3, "
                "'purchase', 200 FROM n"),
            {int64_t(kRows / 2), kBusiness});
}

// Asked between passes, so it waits as the passes do: the fixture's own wait sleeps 10 ms
// whenever the answer is not there at once, which would add its sleeps to the push.
std::optional<int64_t> waiting(TestDb& db) {
    const QFuture<int64_t> count = db.db->run([](DbSession& s) {
        return s.selectInt(QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM products WHERE sync_status != 'synced') + (SELECT "
            "COUNT(*) FROM stock_adjustments WHERE sync_status != 'synced')"));
    });
    if (!waitFor(count)) return std::nullopt;
    return count.result();
}

// Passes until every row is pushed; one pass takes at most 600 rows.
bool pushEverything(SyncService& engine, TestDb& db) {
    while (true) {
        const std::optional<int64_t> left = waiting(db);
        if (!left) return false;
        if (*left == 0) return true;
        engine.clearRetryBackoff();
        if (!waitFor(engine.runOnce())) return false;
    }
}

// What a device keeps once its business took the one-time snapshot reconciliation.
void markReconciled(TestDb& db) {
    db.preferences->setBool(BusinessImporter::reconciliationPreferenceKey(kBusiness), true);
    db.preferences->setBool(BusinessImporter::lineRepairPreferenceKey(kBusiness), true);
}

void pushTenThousandWaitingRows(benchmark::State& state, bool reconciled) {
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    for (auto _ : state) {
        state.PauseTiming();
        SyncTestServer server;
        server.listenOnLoopback();
        TestDb db;
        addBusiness(db, "pending");
        addProducts(db);
        if (reconciled) markReconciled(db);
        auto engine = SyncService::create(db.db, optionsFor(server, db));
        state.ResumeTiming();
        if (!pushEverything(*engine, db)) state.SkipWithError("a pass did not end");
        state.PauseTiming();
        engine->stop();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// A device's first sync of a new business: the passes that push every row, and the one
// snapshot reconciliation the last of them runs once nothing waits.
void BM_PushTenThousandWaitingRows(benchmark::State& state) {
    pushTenThousandWaitingRows(state, false);
}
BENCHMARK(BM_PushTenThousandWaitingRows)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kSamples)
    ->DisplayAggregatesOnly(true);

// The push alone, as on every later backlog: the business was reconciled before.
void BM_PushTenThousandWaitingRowsOfAReconciledBusiness(benchmark::State& state) {
    pushTenThousandWaitingRows(state, true);
}
BENCHMARK(BM_PushTenThousandWaitingRowsOfAReconciledBusiness)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kSamples)
    ->DisplayAggregatesOnly(true);

// Passes until the device's cursor reaches `last`; one pass pulls one page.
bool pullEverything(SyncService& engine, TestDb& db, int64_t last) {
    while (true) {
        const QFuture<int64_t> cursor = db.db->lastPulledCursorForBusiness(kBusiness);
        if (!waitFor(cursor)) return false;
        if (cursor.result() >= last) return true;
        engine.clearRetryBackoff();
        if (!waitFor(engine.runOnce())) return false;
    }
}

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
        markReconciled(other);
        auto engine = SyncService::create(other.db, optionsFor(server, other));
        const int64_t last = server.state().businessById(kBusiness)->lastCursor;
        state.ResumeTiming();
        if (!pullEverything(*engine, other, last)) state.SkipWithError("a pass did not end");
        state.PauseTiming();
        if (other.count(QStringLiteral("SELECT COUNT(*) FROM products")) != kRows) {
            state.SkipWithError("rows missing after the pull");
        }
        engine->stop();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PullTenThousandRecords)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kSamples)
    ->DisplayAggregatesOnly(true)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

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
BENCHMARK(BM_FloorTenThousandRowsInOneTransaction)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kSamples)
    ->DisplayAggregatesOnly(true);

// The fixed work of every pass (the server's switch, the checks for waiting rows, the pull
// that brings nothing, the health report, the tombstone purge) for a business with nothing
// waiting and nothing to pull.
void BM_PassWithNothingToDo(benchmark::State& state) {
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    SyncTestServer server;
    server.listenOnLoopback();
    TestDb db;
    addBusiness(db, "pending");
    markReconciled(db);
    auto engine = SyncService::create(db.db, optionsFor(server, db));
    waitFor(engine->runOnce());
    for (auto _ : state) {
        engine->clearRetryBackoff();
        if (!waitFor(engine->runOnce())) state.SkipWithError("a pass did not end");
    }
    engine->stop();
}
BENCHMARK(BM_PassWithNothingToDo)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50)
    ->Repetitions(kSamples)
    ->DisplayAggregatesOnly(true);

// A server that answers every request with the next prepared body, on the same transport as
// the loopback sync server.
class AnsweringServer : public QAbstractHttpServer {
public:
    explicit AnsweringServer(std::vector<QByteArray> answers) : answers_(std::move(answers)) {
        auto* tcp = new PromptAckTcpServer(this);
        tcp->listen(QHostAddress(QHostAddress::LocalHost));
        bind(tcp);
        port_ = tcp->serverPort();
    }
    QUrl url(const QString& script) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/api/%2").arg(port_).arg(script));
    }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        QHttpServerResponder responder = makeResponder(request, socket);
        const QByteArray body = answers_.at(next_++ % answers_.size());
        responder.write(body, "application/json");
        return true;
    }
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
    std::vector<QByteArray> answers_;
    size_t next_ = 0;
    quint16 port_ = 0;
};

// The exchanges of a push of every waiting row of `db`: each batch as the pusher writes it
// with the answer that applies it, then each pull page of the same records.
struct PushTraffic {
    std::vector<QByteArray> batches, batchAnswers, pages;
};

PushTraffic trafficOf(TestDb& db) {
    const QFuture<std::vector<PendingSyncRow>> read = db.db->run(
        [](DbSession& s) { return SyncBookkeeping::pendingSyncRowsForBusiness(s, kBusiness); });
    waitFor(read);
    const std::vector<PendingSyncRow> rows = sortedForPush(read.result());
    PushTraffic traffic;
    SyncJson page = SyncJson::array();
    const auto endPage = [&] {
        SyncJson body = {{"ok", true}, {"changes", std::move(page)}, {"server_cursor", 0}};
        traffic.pages.push_back(syncJsonBytes(body));
        page = SyncJson::array();
    };
    for (size_t from = 0; from < rows.size(); from += SyncPusher::kBatchSize) {
        SyncJson records = SyncJson::array();
        SyncJson applied = SyncJson::object();
        for (size_t i = from; i < std::min(rows.size(), from + SyncPusher::kBatchSize); ++i) {
            const PendingSyncRow& row = rows[i];
            SyncJson record =
                changeRecord(row.table, row.id, QStringLiteral("upsert"), pendingRowPayload(row));
            page.push_back(record);
            if (page.size() == 400) endPage();
            records.push_back(std::move(record));
            applied[row.table.toStdString()].push_back(row.id.toStdString());
        }
        SyncJson body = {{"sync_code", kCode.toStdString()},
                         {"device_id", "d1"},
                         {"records", std::move(records)}};
        traffic.batches.push_back(syncJsonBytes(body));
        traffic.batchAnswers.push_back(syncJsonBytes({{"ok", true}, {"applied", applied}}));
    }
    if (!page.empty()) endPage();
    return traffic;
}

// Asks `server` for every page, as the pull does; the bytes the pages hold.
qint64 fetchPages(const AnsweringServer& server, size_t pages, benchmark::State& state) {
    qint64 bytes = 0;
    for (size_t i = 0; i < pages; ++i) {
        const QFuture<SyncHttpResponse> page = sendSyncRequest(
            SyncHttpRequest::get(server.url(QStringLiteral("sync_pull.php")), kCode),
            SyncTimeouts{});
        if (!waitFor(page)) state.SkipWithError("a page was not answered");
        bytes += page.result().body.size();
    }
    return bytes;
}

void BM_FloorPushBytesOverLoopbackHttp(benchmark::State& state) {
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TestDb db;
        addBusiness(db, "pending");
        addProducts(db);
        const PushTraffic traffic = trafficOf(db);
        AnsweringServer pushServer(traffic.batchAnswers);
        AnsweringServer pullServer(traffic.pages);
        state.ResumeTiming();
        for (const QByteArray& batch : traffic.batches) {
            const QFuture<SyncHttpResponse> sent =
                sendSyncRequest(SyncHttpRequest::postJson(
                                    pushServer.url(QStringLiteral("sync_push.php")), batch, kCode),
                                SyncTimeouts{});
            if (!waitFor(sent)) state.SkipWithError("a batch was not answered");
            bytes += batch.size() + sent.result().body.size();
        }
        bytes += fetchPages(pullServer, traffic.pages.size(), state);
    }
    state.counters["bytes"] = double(bytes) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FloorPushBytesOverLoopbackHttp)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kSamples)
    ->DisplayAggregatesOnly(true);

// The pull's share of the floor beside the rows written in one transaction: the pages a
// second device is sent for every row of the first, over loopback HTTP.
void BM_FloorPullBytesOverLoopbackHttp(benchmark::State& state) {
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TestDb db;
        addBusiness(db, "pending");
        addProducts(db);
        const PushTraffic traffic = trafficOf(db);
        AnsweringServer pullServer(traffic.pages);
        state.ResumeTiming();
        bytes += fetchPages(pullServer, traffic.pages.size(), state);
    }
    state.counters["bytes"] = double(bytes) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FloorPullBytesOverLoopbackHttp)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kSamples)
    ->DisplayAggregatesOnly(true);

// One request of a pull as the loopback server saw it, with the body it answered.
struct PullExchange {
    HttpRequest request;
    QByteArray answer;
};

// Every request one pull of the business sends, in the order the server answered them,
// with each answer: a second device's passes until its cursor reaches `last`. Each pass
// asks the policy, pulls a page (a full one asks for the next while it goes in) and reports
// its health.
std::vector<PullExchange> recordPull(SyncTestServer& server, int64_t last,
                                     benchmark::State& state) {
    std::vector<PullExchange> exchanges;
    TestDb device;
    addBusiness(device, "synced");
    markReconciled(device);
    auto engine = SyncService::create(device.db, optionsFor(server, device));
    const QMetaObject::Connection recording =
        QObject::connect(&server, &SyncTestServer::answered,
                         [&](const HttpRequest& request, const HttpReply& reply) {
                             if (reply.status < 200 || reply.status > 299) {
                                 state.SkipWithError("a request of the pull failed");
                             }
                             exchanges.push_back({request, reply.body});
                         });
    if (!pullEverything(*engine, device, last)) state.SkipWithError("a pass did not end");
    engine->stop();
    QObject::disconnect(recording);
    return exchanges;
}

// Sends the recorded requests to `server`, which answers each with its recorded answer: one
// after the other, each as the device sends it, on a client of its own. The bytes moved.
qint64 replay(const AnsweringServer& server, const std::vector<PullExchange>& exchanges,
              benchmark::State& state) {
    qint64 bytes = 0;
    for (const PullExchange& exchange : exchanges) {
        const HttpRequest& recorded = exchange.request;
        QUrl url = server.url(QString());
        url.setPath(recorded.path);
        url.setQuery(recorded.query);
        const QByteArray code = recorded.header(kSyncCodeHeader);
        const std::optional<QString> syncCode =
            code.isEmpty() ? std::nullopt : std::optional(QString::fromUtf8(code));
        const SyncHttpRequest request =
            recorded.method == "POST" ? SyncHttpRequest::postJson(url, recorded.body, syncCode)
                                      : SyncHttpRequest::get(url, syncCode);
        const QFuture<SyncHttpResponse> sent = sendSyncRequest(request, SyncTimeouts{});
        if (!waitFor(sent)) state.SkipWithError("a request was not answered");
        bytes += recorded.body.size() + sent.result().body.size();
    }
    return bytes;
}

// The pull beside its floor, timed in turns (paired_timing.h). The floor is the rows the
// pull leaves written in one transaction, plus every exchange of the pull's passes (the
// policy, each page and the one asked for ahead, the health report), replayed in the order
// the server saw them with the same bodies, each on a client of its own, against a server
// that only answers; the ratio is the pull's median over the floor's. The old floor, the
// same rows plus the pages alone, fetched back to back, is given beside it
// (floor_pages_only_ms, ratio_pages_only). The first device's push and one recorded pull
// are made once, before the turns. `addRows` gives the first device its records;
// `writeFloorRows` writes what the second device ends up holding, as plainly as SQL can;
// `holdsAll` checks the second device after the last turn.
template <class AddRows, class WriteFloorRows, class HoldsAll>
void pullBesideItsFloor(benchmark::State& state, AddRows addRows, WriteFloorRows writeFloorRows,
                        HoldsAll holdsAll) {
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    SyncTestServer server;
    server.listenOnLoopback();
    std::vector<QByteArray> pages;
    {
        TestDb till;
        addBusiness(till, "pending");
        addRows(till);
        pages = trafficOf(till).pages;
        auto pusher = SyncService::create(till.db, optionsFor(server, till));
        if (!pushEverything(*pusher, till)) state.SkipWithError("a pass did not end");
        pusher->stop();
    }
    const int64_t last = server.state().businessById(kBusiness)->lastCursor;
    const std::vector<PullExchange> exchanges = recordPull(server, last, state);
    std::vector<QByteArray> answers;
    for (const PullExchange& exchange : exchanges) answers.push_back(exchange.answer);
    AnsweringServer passServer(answers);
    AnsweringServer pullServer(pages);
    std::optional<TestDb> other;
    std::optional<TestDb> plain;
    std::shared_ptr<SyncService> engine;
    // The old floor's parts, taken in the same turns: its pages are fetched while the turn
    // is prepared, out of the timed floor.
    std::vector<double> rowsSeconds;
    std::vector<double> pagesSeconds;
    paired_timing::run(
        state,
        [&](int) {
            if (!pullEverything(*engine, *other, last)) state.SkipWithError("a pass did not end");
        },
        [&](int) {
            rowsSeconds.push_back(paired_timing::secondsOf([&] { writeFloorRows(*plain); }));
            replay(passServer, exchanges, state);
        },
        [&](int) {
            if (engine) engine->stop();
            engine.reset();
            other.reset();
            plain.reset();
            other.emplace();
            addBusiness(*other, "synced");
            markReconciled(*other);
            engine = SyncService::create(other->db, optionsFor(server, *other));
            plain.emplace();
            addBusiness(*plain, "synced");
            pagesSeconds.push_back(
                paired_timing::secondsOf([&] { fetchPages(pullServer, pages.size(), state); }));
        });
    if (other && !holdsAll(*other)) state.SkipWithError("rows missing after the pull");
    if (engine) engine->stop();
    std::vector<double> pagesOnly;
    for (size_t i = 0; i < rowsSeconds.size(); ++i) {
        pagesOnly.push_back(rowsSeconds[i] + pagesSeconds[i]);
    }
    const double pagesOnlyMs = paired_timing::medianOf(pagesOnly) * 1e3;
    const double appMs = state.counters["app_ms"];
    state.counters["floor_pages_only_ms"] = pagesOnlyMs;
    state.counters["ratio_pages_only"] = pagesOnlyMs > 0 ? appMs / pagesOnlyMs : 0;
    state.counters["requests"] = double(exchanges.size());
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_PullTenThousandRecordsBesideItsFloor(benchmark::State& state) {
    pullBesideItsFloor(
        state, addProducts,
        [](TestDb& plain) {
            addProducts(plain);
            plain.exec(QStringLiteral("UPDATE products SET sync_status = 'synced'"));
        },
        [](TestDb& other) {
            return other.count(QStringLiteral("SELECT COUNT(*) FROM products")) == kRows;
        });
}
BENCHMARK(BM_PullTenThousandRecordsBesideItsFloor)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kSamples)
    ->UseManualTime();

// The same with half the records stock adjustments, each moving its product's stock; its
// floor moves the stock of every product in one statement.
void BM_PullTenThousandRecordsWithStockMovesBesideItsFloor(benchmark::State& state) {
    pullBesideItsFloor(
        state, addProductsWithStockMoves,
        [](TestDb& plain) {
            addProductsWithStockMoves(plain);
            plain.exec(
                QStringLiteral("UPDATE products SET stock_qty = stock_qty + 3, updated_at "
                               "= 200, sync_status = 'synced'"));
            plain.exec(QStringLiteral("UPDATE stock_adjustments SET sync_status = 'synced'"));
        },
        [](TestDb& other) {
            // The pulled products keep this device's stock (none), which each adjustment
            // then moves once.
            return other.count(QStringLiteral("SELECT COUNT(*) FROM stock_adjustments")) ==
                       kRows / 2 &&
                   other.count(QStringLiteral("SELECT COUNT(*) FROM products WHERE stock_qty = "
                                              "3 AND sync_status = 'synced'")) == kRows / 2;
        });
}
BENCHMARK(BM_PullTenThousandRecordsWithStockMovesBesideItsFloor)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kSamples)
    ->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench_files::announce();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
