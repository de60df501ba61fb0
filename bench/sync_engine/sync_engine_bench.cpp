// What the sync engine costs end to end through the loopback server.
// - The push: 10,000 waiting rows, beside the same rows written in one transaction and the
//   bytes the push moves (its batches and their answers, and the pages of its own rows its
//   passes pull back) over loopback HTTP with the device's client and a server that only
//   answers. Goal: under 10 s and within 3x the sum of its floors.
// - The pull: a shop's backlog another device pushed, mixed over all 13 synchronised tables
//   (9,977 records), and 10,000 products alone, each beside its floor: the rows the pull
//   leaves written in one transaction, plus every exchange of the pull's passes with the same
//   bytes on one kept plain connection. Goal: within 3x the floor.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAbstractHttpServer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QNetworkProxy>
#include <QTimer>
#include <atomic>
#include <functional>
#include <optional>
#include <thread>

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

// Runs a statement with its values: through a job of its own, or inside a running one.
using Sql = std::function<void(const QString&, const std::vector<SqliteValue>&)>;
Sql sqlOn(TestDb& db) {
    return [&db](const QString& sql, const std::vector<SqliteValue>& args) { db.exec(sql, args); };
}
Sql sqlIn(DbSession& s) {
    return [&s](const QString& sql, const std::vector<SqliteValue>& args) { s.execute(sql, args); };
}

void addBusiness(TestDb& db, const char* status) {
    db.exec(QStringLiteral("INSERT INTO businesses (id, name, created_at, sync_enabled, sync_code, "
                           "sync_status) VALUES (?, 'Shop', 100, 1, ?, ?)"),
            {kBusiness, kCode, QString::fromLatin1(status)});
}

void addProducts(const Sql& sql) {
    sql(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO products (id, business_id, name, price, created_at, updated_at) "
            "SELECT printf('p%05d', i), ?, 'Item ' || i, 150, 100, 100 FROM n"),
        {int64_t(kRows), kBusiness});
}

// A shop's backlog as another device leaves it, over all 13 tables the sync moves: the
// business, its devices, payment methods, categories, customers, tables and staff, 1,000
// products, 1,500 closed sales with 3,400 lines and 1,600 payment lines, 2,000 stock moves
// (the lines' own, and restocks) and 140 expenses; 9,977 records, each with an id of the
// app's form. Rows name their parents, so the pull parks none.
constexpr int kMixedRecords = 9977;
void addMixedBacklog(const Sql& sql) {
    const auto fill = [&sql](const char* statement, int count) {
        sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < ?) ") +
                QString::fromLatin1(statement),
            {int64_t(count), kBusiness});
    };
    // The id of the i-th row of table number t.
#define ID(t, i) "printf('%08x-0000-4000-8000-%012d', " #t ", " i ")"
    fill("INSERT INTO business_devices (id, business_id, device_code, created_at) SELECT " ID(
             1, "i") ", ?, 'D' || i, 100 FROM n",
         2);
    fill("INSERT INTO payment_methods (id, business_id, name) SELECT " ID(
             2, "i") ", ?, 'Method ' || i FROM n",
         4);
    fill("INSERT INTO categories (id, business_id, name, created_at) SELECT " ID(
             3, "i") ", ?, 'Category ' || i, 100 FROM n",
         12);
    fill("INSERT INTO customers (id, business_id, name, phone, created_at) SELECT " ID(
             4, "i") ", ?, 'Customer ' || i, '+4470000' || i, 100 FROM n",
         300);
    fill(
        "INSERT INTO restaurant_tables (id, business_id, name, table_number, created_at) "
        "SELECT " ID(5, "i") ", ?, 'Table ' || i, i, 100 FROM n",
        12);
    fill("INSERT INTO staff_users (id, business_id, display_name, role, pin_salt, pin_hash, "
         "created_at) SELECT " ID(6, "i") ", ?, 'Staff ' || i, 'cashier', 'salt' || i, "
         "'hash' || i, 100 FROM n",
         6);
    fill("INSERT INTO products (id, business_id, name, price, cost_price, stock_qty, barcode, "
         "category_id, created_at, updated_at) SELECT " ID(7, "i") ", ?, 'Item ' || i, "
         "150 + i, 90, 50, 4000000000000 + i, " ID(3, "1 + i % 12") ", 100, 100 FROM n",
         1000);
    fill("INSERT INTO sales (id, business_id, total_amount, final_amount, payment_method, "
         "created_at, device_id, device_code, device_sequence, sale_number, user_id, "
         "customer_id, paid_amount, payment_status, order_status) SELECT " ID(8, "i") ", ?, "
         "500, 500, 'Cash', 1000 + i * 60, " ID(1, "1") ", 'D1', i, 'TM-D1-' || i, "
         ID(6, "1 + i % 6") ", CASE WHEN i % 5 = 0 THEN " ID(4, "1 + i % 300") " END, 500, "
         "'paid', 'closed' FROM n",
         1500);
    fill("INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total) SELECT " ID(
             9, "i") ", " ID(8, "1 + (i - 1) % 1500") ", " ID(7, "1 + i * 7 % 1000") ", 2, "
             "250, 500 FROM n WHERE ? IS NOT NULL",
         3400);
    fill("INSERT INTO sale_payment_splits (id, sale_id, method_name, amount) SELECT " ID(
             10, "i") ", " ID(8, "1 + (i - 1) % 1500") ", 'Cash', 500 FROM n WHERE ? IS NOT "
                                                          "NULL",
         1600);
    fill("INSERT INTO stock_adjustments (id, business_id, product_id, quantity_delta, "
         "reason_code, note, created_at) SELECT " ID(11, "i") ", ?, " ID(7, "1 + i * 7 % 1000") ", "
         "CASE WHEN i <= 1800 THEN -2 ELSE 24 END, CASE WHEN i <= 1800 THEN 'pos_sale' ELSE "
         "'purchase' END, CASE WHEN i <= 1800 THEN 'Sale #TM-D1-' || i END, 1000 + i * 60 FROM n",
         2000);
    fill("INSERT INTO expenses (id, business_id, category, amount, expense_date, note, "
         "created_at, updated_at) SELECT " ID(12, "i") ", ?, 'Supplies', 1200 + i, 1000 + i * "
                                                       "600, 'Receipt ' || i, 100, 100 FROM n",
         140);
#undef ID
}

// What the second device holds once it took the backlog: every row synced, each product's
// stock moved by its moves (its own stock stays the server's none, as the pull leaves it).
void writeMixedBacklogPlainly(const Sql& sql) {
    addMixedBacklog(sql);
    sql(QStringLiteral(
            "UPDATE products SET stock_qty = MAX(0, (SELECT COALESCE(SUM(quantity_delta), 0) FROM "
            "stock_adjustments a WHERE a.product_id = products.id)), updated_at = 3000"),
        {});
    for (const char* table :
         {"businesses", "business_devices", "payment_methods", "categories", "customers",
          "restaurant_tables", "staff_users", "products", "sales", "sale_items",
          "sale_payment_splits", "stock_adjustments", "expenses"}) {
        sql(QStringLiteral("UPDATE %1 SET sync_status = 'synced'").arg(QString::fromLatin1(table)),
            {});
    }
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
        addProducts(sqlOn(db));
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

// The floor: the same rows written and marked in one transaction.
void BM_FloorTenThousandRowsInOneTransaction(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        TestDb db;
        addBusiness(db, "synced");
        state.ResumeTiming();
        addProducts(sqlOn(db));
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
    quint16 port() const { return port_; }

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
        addProducts(sqlOn(db));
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

// HTTP/1.1 by hand on one kept TCP connection of plain sockets, as a client that does nothing
// but move the bytes: each request written whole, each answer read to its length. It runs on
// a thread of its own, while the server answers on this one.
class PlainHttpConnection {
public:
    explicit PlainHttpConnection(quint16 port) : port_(port) {}
    ~PlainHttpConnection() { close(); }
    PlainHttpConnection(const PlainHttpConnection&) = delete;
    PlainHttpConnection& operator=(const PlainHttpConnection&) = delete;

    // The answer's body, or nothing when the exchange failed.
    std::optional<QByteArray> exchange(const QByteArray& head, const QByteArray& body) {
        if (fd_ < 0 && !open()) return std::nullopt;
        if (!sendAll(head) || !sendAll(body)) return std::nullopt;
        const qsizetype headerEnd = readUntil("\r\n\r\n");
        if (headerEnd < 0) return std::nullopt;
        const QByteArray header = buffer_.left(headerEnd).toLower();
        buffer_.remove(0, headerEnd + 4);
        const qsizetype at = header.indexOf("\r\ncontent-length:");
        if (at < 0) return std::nullopt;
        const qsizetype lineEnd = header.indexOf("\r\n", at + 2);
        const qsizetype length =
            header.mid(at + 17, lineEnd < 0 ? -1 : lineEnd - at - 17).trimmed().toLongLong();
        while (buffer_.size() < length) {
            if (!receive()) return std::nullopt;
        }
        QByteArray answer = buffer_.left(length);
        buffer_.remove(0, length);
        if (header.contains("\r\nconnection: close")) close();
        return answer;
    }

private:
    bool open() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ < 0) return false;
        const int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port_);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            close();
            return false;
        }
        return true;
    }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        buffer_.clear();
    }
    bool sendAll(const QByteArray& bytes) {
        for (qsizetype sent = 0; sent < bytes.size();) {
            const ssize_t n =
                ::send(fd_, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += n;
        }
        return true;
    }
    bool receive() {
        char chunk[65536];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer_.append(chunk, n);
        return true;
    }
    qsizetype readUntil(const char* mark) {
        for (;;) {
            const qsizetype at = buffer_.indexOf(mark);
            if (at >= 0) return at;
            if (!receive()) return -1;
        }
    }

    quint16 port_;
    int fd_ = -1;
    QByteArray buffer_;
};

// A recorded request as the bytes a client writes for it.
struct PlainRequest {
    QByteArray head, body;
};

std::vector<PlainRequest> plainRequestsOf(const std::vector<PullExchange>& exchanges) {
    std::vector<PlainRequest> out;
    for (const PullExchange& exchange : exchanges) {
        const HttpRequest& recorded = exchange.request;
        QByteArray target = QUrl(recorded.path).toEncoded();
        if (!recorded.query.isEmpty())
            target += '?' + recorded.query.toString(QUrl::FullyEncoded).toUtf8();
        QByteArray head = recorded.method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        const QByteArray code = recorded.header(kSyncCodeHeader);
        if (!code.isEmpty()) head += QByteArray(kSyncCodeHeader) + ": " + code + "\r\n";
        if (recorded.method == "POST") {
            head += "Content-Type: application/json\r\nContent-Length: " +
                    QByteArray::number(recorded.body.size()) + "\r\n";
        }
        head += "\r\n";
        out.push_back({head, recorded.body});
    }
    return out;
}

// Sends the requests one after the other on one kept plain connection to `server`, which
// answers each with its recorded answer, on a thread of its own while this one serves. The
// bytes moved.
qint64 replayPlainly(const AnsweringServer& server, const std::vector<PlainRequest>& requests,
                     benchmark::State& state) {
    std::atomic<qint64> bytes = 0;
    std::atomic<bool> failed = false;
    QEventLoop loop;
    std::thread client([&] {
        PlainHttpConnection connection(server.port());
        for (const PlainRequest& request : requests) {
            const std::optional<QByteArray> answer =
                connection.exchange(request.head, request.body);
            if (!answer) {
                failed = true;
                break;
            }
            bytes += request.head.size() + request.body.size() + answer->size();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    client.join();
    if (failed) state.SkipWithError("a request was not answered");
    return bytes;
}

// The pull beside its floor, timed in turns (paired_timing.h). The floor is the rows the
// pull leaves written in one transaction, plus every exchange of the pull's passes (the
// policy, each page and the one asked for ahead, the health report), replayed with the same
// bytes in the order the server saw them, one after the other on one kept plain connection
// (plain sockets, HTTP/1.1 by hand), against a server that only answers; the ratio is the
// pull's median over the floor's, whose two parts are given beside it (floor_rows_ms,
// floor_exchanges_ms). The first device's push and one recorded pull are made once, before
// the turns. `addRows` gives the first device its records; `writeFloorRows` writes what the
// second device ends up holding, as plainly as SQL can, inside one transaction; `holdsAll`
// checks the second device after the last turn.
template <class AddRows, class WriteFloorRows, class HoldsAll>
void pullBesideItsFloor(benchmark::State& state, int records, AddRows addRows,
                        WriteFloorRows writeFloorRows, HoldsAll holdsAll) {
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    SyncTestServer server;
    server.listenOnLoopback();
    {
        TestDb till;
        addBusiness(till, "pending");
        addRows(sqlOn(till));
        auto pusher = SyncService::create(till.db, optionsFor(server, till));
        if (!pushEverything(*pusher, till)) state.SkipWithError("a pass did not end");
        pusher->stop();
    }
    const int64_t last = server.state().businessById(kBusiness)->lastCursor;
    const std::vector<PullExchange> exchanges = recordPull(server, last, state);
    std::vector<QByteArray> answers;
    for (const PullExchange& exchange : exchanges) answers.push_back(exchange.answer);
    const std::vector<PlainRequest> requests = plainRequestsOf(exchanges);
    AnsweringServer passServer(answers);
    std::optional<TestDb> other;
    std::optional<TestDb> plain;
    std::shared_ptr<SyncService> engine;
    std::vector<double> rowsSeconds;
    std::vector<double> exchangesSeconds;
    qint64 bytes = 0;
    paired_timing::run(
        state,
        [&](int) {
            if (!pullEverything(*engine, *other, last)) state.SkipWithError("a pass did not end");
        },
        [&](int) {
            rowsSeconds.push_back(paired_timing::secondsOf([&] {
                waitFor(plain->db->transaction(
                    [&writeFloorRows](DbSession& s) { writeFloorRows(sqlIn(s)); }));
            }));
            exchangesSeconds.push_back(paired_timing::secondsOf(
                [&] { bytes = replayPlainly(passServer, requests, state); }));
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
        });
    if (other && !holdsAll(*other)) state.SkipWithError("rows missing after the pull");
    if (engine) engine->stop();
    state.counters["floor_rows_ms"] = paired_timing::medianOf(rowsSeconds) * 1e3;
    state.counters["floor_exchanges_ms"] = paired_timing::medianOf(exchangesSeconds) * 1e3;
    state.counters["requests"] = double(exchanges.size());
    state.counters["bytes"] = double(bytes);
    state.SetItemsProcessed(state.iterations() * records);
}

// The goal's figure: a shop's backlog over all 13 tables.
void BM_PullMixedBacklogBesideItsFloor(benchmark::State& state) {
    pullBesideItsFloor(
        state, kMixedRecords, addMixedBacklog, writeMixedBacklogPlainly, [](TestDb& other) {
            return other.count(QStringLiteral(
                       "SELECT (SELECT COUNT(*) FROM sales) + (SELECT COUNT(*) "
                       "FROM sale_items) + (SELECT COUNT(*) FROM "
                       "stock_adjustments) + (SELECT COUNT(*) FROM expenses) + "
                       "(SELECT COUNT(*) FROM customers)")) == 1500 + 3400 + 2000 + 140 + 300 &&
                   other.count(QStringLiteral(
                       "SELECT COUNT(*) FROM sales WHERE sync_status != 'synced'")) == 0;
        });
}
BENCHMARK(BM_PullMixedBacklogBesideItsFloor)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kSamples)
    ->UseManualTime();

// Products alone: each record a row written and nothing more.
void BM_PullTenThousandProductsBesideItsFloor(benchmark::State& state) {
    pullBesideItsFloor(
        state, kRows, addProducts,
        [](const Sql& sql) {
            addProducts(sql);
            sql(QStringLiteral("UPDATE products SET sync_status = 'synced'"), {});
        },
        [](TestDb& other) {
            return other.count(QStringLiteral("SELECT COUNT(*) FROM products")) == kRows;
        });
}
BENCHMARK(BM_PullTenThousandProductsBesideItsFloor)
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
