// A till joining a shop of 20,000 and of 200,000 sales by its pairing code, and recovering it
// by its recovery code, against the loopback server in a process of its own
// (build/sync_test_server, which makes the shop's rows up while it sends the export), on this
// machine's disk. Beside each its floor: the same rows written in one transaction by plain
// statements. Each figure comes from a process of its own, so that its peak memory (the
// kernel's high-water mark of the process, VmHWM) is its own. With --slow-device each is also
// run on a device slower than its server: the till pinned to one core that a busy loop shares,
// the server free. Goals: the 200,000-sale join and recovery under 300 MB of peak memory, also
// on the slowed device; the 200,000-sale and the 20,000-sale join within 3x their floor.
//
// With --in-use, the till holds the shop already (joined first, not timed) and imports it again
// as the reconciliation does, while a sale is rung up every 100 ms until the import ends. Each
// sale's wait runs from its call to its result on the main thread; the table gives the longest,
// how many waited over 150 ms and the wait of the sale made as the import started. Goal: none
// over 150 ms. Its floor is a sale on an idle till: the longest of as many sales made alone.
//
//   bench_sync_join [--sales N,N,...] [--slow-device]   the table (default 20000,200000)
//   bench_sync_join --in-use [--sales N,N,...]          sales during an import of the shop
//   bench_sync_join --join URL SALES                    one join (child)
//   bench_sync_join --recover URL SALES                 one recovery (child)
//   bench_sync_join --import-in-use URL SALES           one import while selling (child)
//   bench_sync_join --floor SALES                       one floor (child)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QNetworkProxy>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "../perf/process_figures.h"
#include "core/database/db_session.h"
#include "core/sync/sync_service.h"
#include "core/utils/when_finished.h"
#include "features/sales/data/repositories/sales_repository_impl.h"
#include "support/database_fixture.h"

namespace {

// The codes are constants because both ends of a run need them: startServer passes them to the
// server on its command line, and the till then joins or recovers with the same text. The floor
// also stores kCode in its business row.
const QString kCode = QStringLiteral("K7QX2MZP9A");
const QString kRecoveryCode =
    QStringLiteral("ABCD-EFGH-JKLM-NPQR-0123456789ABCDEF0123456789ABCDEF");
// The floor's business row has this id, and every sale made by sellEvery100Ms is rung up under it.
const QString kShop = QStringLiteral("generated-shop");
// Product numbers run from 0 to 199. Both the floor and the live sales take a running number
// modulo this count, so a sale names only products in that range.
constexpr int kProducts = 200;
// Floor sale n is stamped kBaseTime + n * 60, so sale 2 gets 1765000120. The business, products
// and sales all count from this one value, which keeps the rows the same in every run.
constexpr int64_t kBaseTime = 1765000000;

// Waits in a local event loop instead of blocking, so timers, sockets and queued calls on this
// thread keep running while the future is pending. It reports only that the future finished: a
// failure stays in the future until the caller asks for result().
template <class T>
bool waitFor(const QFuture<T>& future) {
    if (future.isFinished()) return true;
    QEventLoop loop;
    QFutureWatcher<T> watcher;
    // Connected before setFuture, so the signal cannot come before its receiver. The watcher
    // delivers it through the event loop, so a future that finishes between the check below and
    // exec() still ends the loop.
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished()) loop.exec();
    return future.isFinished();
}

// The shop's files go to the disk, not to the RAM disk the tests prefer (nor to /tmp, which is
// one on many systems).
void onDisk() {
    // A directory set by the caller wins. The variable is put in the environment rather than kept
    // in a constant, so that the child processes inherit it.
    if (qEnvironmentVariableIsEmpty("TALLYMAR_TEST_TMPDIR"))
        qputenv("TALLYMAR_TEST_TMPDIR", QByteArrayLiteral("/var/tmp"));
}

// Times one join or recovery into an empty database and prints it in the form runChild reads. Any
// failure goes to stderr with exit code 1 and no RESULT line, so a broken run cannot pass for a
// fast one.
int runJoin(const QString& url, int64_t sales, bool recovery) {
    onDisk();
    // Requests to the loopback server go straight to it, even where the machine is set up with a
    // proxy.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    // Declared before the engine, which works on this database and directory. Locals go in reverse
    // order, so the engine handle is released first.
    TestDb db;
    SyncServiceOptions o;
    o.baseUrl = url;
    o.clock = db.clock;
    o.assetDirectory = db.dir.path();
    o.log = [](const QString&) {};
    o.timeouts = SyncTimeouts{60000, 60000, 60000, 60000};
    auto engine = SyncService::create(db.db, o);
    // Started after the database and the service exist, so setting them up is in the peak memory
    // but not in the time.
    QElapsedTimer timer;
    timer.start();
    QFuture<int> joining = recovery ? engine->restoreBusinessFromRecoveryCode(kRecoveryCode)
                                    : engine->restoreBusinessFromSyncCode(kCode);
    waitFor(joining);
    int imported = 0;
    try {
        // result() rethrows what the import threw; waitFor alone would let a failed join look
        // finished.
        imported = joining.result();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "join failed: %s\n", e.what());
        return 1;
    }
    // Read before the count below, so that checking the result is not timed.
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // The time means something only if the whole shop arrived, so the stored sales must equal the
    // number the server was asked to make up, neither fewer nor more.
    const int64_t stored = db.count(QStringLiteral("SELECT COUNT(*) FROM sales"));
    if (stored != sales) {
        std::fprintf(stderr, "joined %lld sales of %lld\n", static_cast<long long>(stored),
                     static_cast<long long>(sales));
        return 1;
    }
    // runChild's pattern needs the seconds, the peak in kB and a space after it, so new figures
    // belong at the end of the line.
    std::printf("RESULT %.3f %ld %d\n", seconds, peakKb(), imported);
    return 0;
}

// Builds the same id as uuid('p', p) in runFloor, and the two must stay alike. The first group is
// the letter's code in hex: p = 7 gives 00000070-0000-4000-8000-000000000007.
QString productId(int p) {
    return QString::asprintf("%08x-0000-4000-8000-%012lld", unsigned('p'),
                             static_cast<long long>(p));
}

// Totals of one selling pass. A failed sale counts in `sales` and in the waits as well as in
// `failed`. firstMs stays -1 until the first sale reports, which is why runInUseTable's pattern
// accepts a minus sign there.
struct SaleWaits {
    int sales = 0;
    double longestMs = 0;
    int over150 = 0;
    double firstMs = -1;
    int failed = 0;
};

// One sale every 100 ms until `done` says so; each sale's wait from its call to its result.
SaleWaits sellEvery100Ms(AppDatabase& db, const std::function<bool()>& done,
                         const std::function<void()>& started = {}) {
    SalesRepositoryImpl repository(db, false);
    SaleWaits waits;
    // Sales called but not yet reported. A sale may take longer than one tick, so several can be
    // under way at once, and the loop may end only when this is back to zero.
    int running = 0;
    int next = 0;
    QObject context;
    QEventLoop loop;
    QTimer ticker;
    const auto sell = [&] {
        // The sale's number picks its product and later marks the first sale. Sale 200 starts
        // again at product 0.
        const int n = next++;
        const QString product = productId(n % kProducts);
        // Each sale has its own timer, shared with its callback, because this lambda returns long
        // before the sale reports. For the same reason the callback takes `timer` and `n` by
        // value.
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        ++running;
        whenFinished(
            repository.completeSale({.businessId = kShop,
                                     .lines = {{product, QStringLiteral("Product"), 3.0, 1}},
                                     .payments = {{QStringLiteral("Cash"), 3.0}}}),
            &context, [&, timer, n](QFuture<QString> sold) {
                // Taken first, so that the error handling and the bookkeeping below do not add to
                // the wait.
                const double ms = double(timer->nsecsElapsed()) / 1e6;
                try {
                    // The future is finished here, so this does not block; it is called because it
                    // rethrows the sale's failure.
                    sold.waitForFinished();
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "sale failed: %s\n", e.what());
                    ++waits.failed;
                }
                ++waits.sales;
                waits.longestMs = std::max(waits.longestMs, ms);
                if (ms > 150) ++waits.over150;
                if (n == 0) waits.firstMs = ms;
                // With the ticker still active, zero running sales is only the gap between two
                // ticks. Once it has stopped, the last sale to report ends the loop.
                if (--running == 0 && !ticker.isActive()) loop.quit();
            });
    };
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // Asked before selling, so the tick that finds the work done rings up nothing. If no sale
        // is under way then, no callback is left to end the loop, so it is ended here.
        if (done()) {
            ticker.stop();
            if (running == 0) loop.quit();
            return;
        }
        sell();
    });
    // Ticks are delivered only inside loop.exec(), so the first sale and `started` both run before
    // the first call of `done`.
    ticker.start(100);
    // The first sale goes ahead of `started`, so in the import pass it is already under way when
    // the import is called. firstMs is its wait.
    sell();
    if (started) started();
    loop.exec();
    return waits;
}

// Runs three passes on one database: a join that fills it, sales on the idle till, then sales
// during a second import. The order matters, as the sales need the shop's rows and the idle pass
// must end before the import begins.
int runImportInUse(const QString& url, int64_t sales) {
    onDisk();
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    TestDb db;
    SyncServiceOptions o;
    o.baseUrl = url;
    o.clock = db.clock;
    o.assetDirectory = db.dir.path();
    o.log = [](const QString&) {};
    o.timeouts = SyncTimeouts{60000, 60000, 60000, 60000};
    auto engine = SyncService::create(db.db, o);
    QFuture<int> joining = engine->restoreBusinessFromSyncCode(kCode);
    waitFor(joining);
    try {
        joining.result();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "join failed: %s\n", e.what());
        return 1;
    }
    // The floor: as many sales on the idle till, made the same way.
    int alone = 0;
    // The condition is asked once a tick and holds at the 21st. With the sale made at the start,
    // that makes 21 sales in about 2.1 seconds, however long the import later takes.
    const SaleWaits idle = sellEvery100Ms(*db.db, [&] { return ++alone > 20; });
    // A default-constructed future already counts as finished. The `started` callback replaces it
    // before the first tick asks; otherwise the pass would end after one sale.
    QFuture<int> importing;
    QElapsedTimer timer;
    const SaleWaits waits = sellEvery100Ms(
        *db.db, [&] { return importing.isFinished(); },
        [&] {
            timer.start();
            importing = engine->restoreBusinessFromSyncCode(kCode, true);
        });
    // Read after the selling loop ends, so it includes the time to the tick that noticed the
    // finished import, up to about 100 ms, and any sale still under way then.
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    try {
        importing.result();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "import failed: %s\n", e.what());
        return 1;
    }
    const int64_t stored = db.count(QStringLiteral("SELECT COUNT(*) FROM sales"));
    // The second import must neither drop the till's own sales nor double the shop's. With 20,000
    // imported, 21 idle sales and 30 made during the import, exactly 20,051 must be stored.
    if (waits.failed > 0 || stored != sales + waits.sales + idle.sales) {
        std::fprintf(stderr, "%d sales failed; %lld sales stored\n", waits.failed,
                     static_cast<long long>(stored));
        return 1;
    }
    // runInUseTable's pattern reads these seven figures by position, so the order here and the
    // groups there have to change together.
    std::printf("RESULT %.3f %ld %d %.1f %d %.1f %.1f\n", seconds, peakKb(), waits.sales,
                waits.longestMs, waits.over150, waits.firstMs, idle.longestMs);
    return 0;
}

// The join's rows (generated_shop.cpp's shape) by plain statements in one transaction.
int runFloor(int64_t sales) {
    onDisk();
    TestDb db;
    QElapsedTimer timer;
    timer.start();
    const QFuture<int> writing = db.db->run([sales](DbSession& s) {
        return s.transaction([&] {
            // Counts every inserted row: 1 business, 200 products and, for each sale, 2 rows plus
            // 2 for each line. Sales average 3.5 lines and so 9 rows, which makes 180,201 rows for
            // 20,000 sales.
            int rows = 0;
            s.execute(QStringLiteral("INSERT INTO businesses (id, name, currency, created_at, "
                                     "sync_enabled, sync_code, sync_status) VALUES (?, "
                                     "'Generated shop', 'USD', ?, 1, ?, 'synced')"),
                      {kShop, kBaseTime, kCode});
            ++rows;
            // The letter keeps the ids of different tables apart though their numbers overlap:
            // uuid('s', 5) and uuid('i', 5) differ only in the first group, 00000073 against
            // 00000069.
            const auto uuid = [](char kind, int64_t n) {
                return QString::asprintf("%08x-0000-4000-8000-%012lld", unsigned(kind),
                                         static_cast<long long>(n));
            };
            for (int p = 0; p < kProducts; ++p, ++rows) {
                // Prices vary with the product number but repeat exactly in every run: p = 5 gives
                // price 750, cost_price 625, SKU-000005 and barcode 0000000000005.
                s.execute(
                    QStringLiteral(
                        "INSERT INTO products (id, business_id, name, description, price, "
                        "cost_price, stock_qty, sku, barcode, is_available, is_service, "
                        "tracks_stock, created_at, updated_at, sync_status) VALUES (?, ?, "
                        "?, 'A product of the generated shop', ?, ?, 0, ?, ?, 1, 0, 1, ?, "
                        "?, 'synced')"),
                    {uuid('p', p), kShop, QStringLiteral("Product %1").arg(p),
                     int64_t((2 + p % 40) * 100 + 50), int64_t((1 + p % 30) * 100 + 25),
                     QStringLiteral("SKU-%1").arg(p, 6, 10, QLatin1Char('0')),
                     QStringLiteral("%1").arg(p, 13, 10, QLatin1Char('0')), kBaseTime, kBaseTime});
            }
            for (int64_t n = 0; n < sales; ++n) {
                // Even sales have 3 lines and odd ones 4. Each line is 1 at 300, so the totals are
                // 900 or 1200, and the paid amount and the payment row use the same product to
                // keep the sale in balance.
                const int lines = n % 2 == 0 ? 3 : 4;
                const int64_t at = kBaseTime + n * 60;
                const QString sale = uuid('s', n);
                // Five digits is a minimum width: the first sale is TM-T1-00001 and the 100,000th
                // is TM-T1-100000. The number agrees with device_sequence, which is also n + 1.
                const QString number =
                    QStringLiteral("TM-T1-%1").arg(n + 1, 5, 10, QLatin1Char('0'));
                s.execute(QStringLiteral(
                              "INSERT INTO sales (id, business_id, total_amount, discount_amount, "
                              "service_charge_amount, tax_amount, final_amount, payment_method, "
                              "created_at, device_id, device_code, device_sequence, sale_number, "
                              "sale_type, paid_amount, balance_amount, payment_status, "
                              "order_status, sync_status) VALUES (?, ?, ?, 0, 0, 0, ?, 'Cash', ?, "
                              "'generated-device', 'T1', ?, ?, 'retail', ?, 0, 'paid', 'closed', "
                              "'synced')"),
                          {sale, kShop, int64_t(lines * 300), int64_t(lines * 300), at, n + 1,
                           number, int64_t(lines * 300)});
                s.execute(QStringLiteral("INSERT INTO sale_payment_splits (id, sale_id, "
                                         "method_name, amount, sync_status) VALUES (?, ?, 'Cash', "
                                         "?, 'synced')"),
                          {uuid('m', n), sale, int64_t(lines * 300)});
                rows += 2;
                for (int l = 0; l < lines; ++l, rows += 2) {
                    // Four numbers are set aside for each sale, so line ids never collide: sale 0
                    // uses 0 to 2, sale 1 uses 4 to 7, sale 2 uses 8 to 10. The unused fourth
                    // number of an even sale is a harmless gap.
                    const int64_t i = n * 4 + l;
                    const QString product = uuid('p', i % kProducts);
                    s.execute(QStringLiteral("INSERT INTO sale_items (id, sale_id, product_id, "
                                             "quantity, price, total, item_status, sync_status) "
                                             "VALUES (?, ?, ?, 1, 300, 300, 'served', 'synced')"),
                              {uuid('i', i), sale, product});
                    // Each item of quantity 1 has its matching stock movement of -1, with the same
                    // number i under another letter and the sale's number in the note.
                    s.execute(QStringLiteral(
                                  "INSERT INTO stock_adjustments (id, business_id, product_id, "
                                  "quantity_delta, reason_code, note, created_at, sync_status) "
                                  "VALUES (?, ?, ?, -1, 'pos_sale', ?, ?, 'synced')"),
                              {uuid('a', i), kShop, product, QStringLiteral("Sale ") + number, at});
                }
            }
            return rows;
        });
    });
    waitFor(writing);
    const int rows = writing.result();
    std::printf("RESULT %.3f %ld %d\n", double(timer.nsecsElapsed()) / 1e9, peakKb(), rows);
    return 0;
}

// What runTable needs from one child. `ok` is false unless the child succeeded, and the zeros
// beside it are then no measurement.
struct Figure {
    double seconds = 0;
    long peakKb = 0;
    bool ok = false;
};

// The child on one core (`core` >= 0) or free.
Figure runChild(const QStringList& arguments, int core = -1) {
    QProcess child;
    // Only stderr is passed through, so the child's error messages reach the terminal while its
    // stdout stays here to be searched for the RESULT line.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (core >= 0) {
        // The core limit set by taskset carries over to the program it starts and to that
        // program's threads, so the whole till shares the one core.
        child.start(QStringLiteral("taskset"),
                    QStringList{QStringLiteral("-c"), QString::number(core),
                                QCoreApplication::applicationFilePath()} +
                        arguments);
    } else {
        child.start(QCoreApplication::applicationFilePath(), arguments);
    }
    // No time limit, since a large shop on a shared core may take far longer than the default wait
    // of 30 seconds.
    child.waitForFinished(-1);
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    // The space at the end demands a figure after the peak, which both runJoin and runFloor print.
    // A taskset that could not start leaves no such line and so counts as a failure.
    static const QRegularExpression pattern(QStringLiteral("RESULT ([0-9.]+) ([0-9]+) "));
    const QRegularExpressionMatch match = pattern.match(out);
    if (child.exitCode() != 0 || !match.hasMatch()) return {};
    return Figure{match.captured(1).toDouble(), match.captured(2).toLong(), true};
}

// The loopback server in a process of its own, with the generated shop.
QString startServer(QProcess& server, int64_t sales) {
    // The server is looked for beside this program first, then one directory up.
    QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/sync_test_server");
    if (!QFileInfo::exists(program))
        program = QCoreApplication::applicationDirPath() + QStringLiteral("/../sync_test_server");
    // Port 0 lets the system pick a free port, so the real address is known only from what the
    // server prints. The shop is passed as code and size, for example K7QX2MZP9A:20000.
    server.start(program,
                 {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--generated-shop"),
                  QStringLiteral("%1:%2").arg(kCode).arg(sales),
                  QStringLiteral("--generated-recovery-code"), kRecoveryCode});
    if (!server.waitForStarted(10000)) return {};
    static const QRegularExpression pattern(QStringLiteral("on (http://127\\.0\\.0\\.1:[0-9]+)"));
    QString seen;
    // The output may arrive in pieces, so it is gathered and searched as a whole, for at most 100
    // waits of 100 ms, about ten seconds. Without an address the caller gets an empty string.
    for (int i = 0; i < 100 && !pattern.match(seen).hasMatch(); ++i) {
        server.waitForReadyRead(100);
        seen += QString::fromUtf8(server.readAllStandardOutput());
    }
    const QRegularExpressionMatch match = pattern.match(seen);
    return match.hasMatch() ? match.captured(1) + QStringLiteral("/api") : QString();
}

// A busy loop on one core, which the slowed device then shares.
class BusyCore {
public:
    // The load lasts as long as the object. taskset replaces itself with the shell, so the process
    // held here is the loop itself and killing it in the destructor frees the core.
    explicit BusyCore(int core) {
        loop_.start(QStringLiteral("taskset"),
                    {QStringLiteral("-c"), QString::number(core), QStringLiteral("sh"),
                     QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
        loop_.waitForStarted(10000);
    }
    ~BusyCore() {
        loop_.kill();
        loop_.waitForFinished();
    }

private:
    QProcess loop_;
};

// Runs one floor per size and sets up to four runs against it: join and recovery, each on the free
// device and, if asked, on the slowed one. The runs follow one another, so that they do not
// compete for the disk or the cores.
int runTable(const QList<int64_t>& sizes, bool slowDevice) {
    QTextStream out(stdout);
    out << QStringLiteral("disk: %1, load at start: %2\n")
               .arg(QString::fromLocal8Bit(qgetenv("TALLYMAR_TEST_TMPDIR")), loadAverage());
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8  %9\n")
               .arg(QStringLiteral("sales"), 8)
               .arg(QStringLiteral("what"), 8)
               .arg(QStringLiteral("device"), 7)
               .arg(QStringLiteral("time s"), 8)
               .arg(QStringLiteral("peak MB"), 8)
               .arg(QStringLiteral("floor s"), 8)
               .arg(QStringLiteral("floor MB"), 9)
               .arg(QStringLiteral("x floor"), 8)
               .arg(QStringLiteral("load"));
    out.flush();
    // On 8 cores this is core 7. The max keeps it at 0 or above.
    const int lastCore = std::max(0, QThread::idealThreadCount() - 1);
    int failures = 0;
    for (const int64_t sales : sizes) {
        // The floor always runs free, so the ratio of a slowed row includes what the slowing
        // costs.
        const Figure floor = runChild({QStringLiteral("--floor"), QString::number(sales)});
        for (const bool slowed : slowDevice ? QList<bool>{false, true} : QList<bool>{false}) {
            for (const bool recovery : {false, true}) {
                // Every run gets a fresh server, so nothing an earlier join left in one can affect
                // the next.
                QProcess server;
                const QString url = startServer(server, sales);
                if (url.isEmpty()) {
                    out << "could not start build/sync_test_server\n";
                    return 1;
                }
                Figure figure;
                {
                    // The inner block bounds the busy loop's life: it starts before the child, so
                    // that the core is shared from the outset, and is gone before the server is
                    // stopped and the next run begins.
                    std::unique_ptr<BusyCore> busy;
                    if (slowed) busy = std::make_unique<BusyCore>(lastCore);
                    figure =
                        runChild({recovery ? QStringLiteral("--recover") : QStringLiteral("--join"),
                                  url, QString::number(sales)},
                                 slowed ? lastCore : -1);
                }
                // Killed and then waited for, so that it has really ended before the next server
                // starts and before its QProcess is destroyed.
                server.kill();
                server.waitForFinished();
                const QString what = recovery ? QStringLiteral("recover") : QStringLiteral("join");
                const QString device = slowed ? QStringLiteral("slowed") : QStringLiteral("own");
                // A failed floor fails every row of its size, because the ratio below would divide
                // by its zero seconds.
                if (!figure.ok || !floor.ok) {
                    out << QStringLiteral("%1 %2 %3 failed\n")
                               .arg(sales, 8)
                               .arg(what, 8)
                               .arg(device, 7);
                    ++failures;
                    out.flush();
                    continue;
                }
                out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8  %9\n")
                           .arg(sales, 8)
                           .arg(what, 8)
                           .arg(device, 7)
                           .arg(figure.seconds, 8, 'f', 2)
                           .arg(double(figure.peakKb) / 1024.0, 8, 'f', 1)
                           .arg(floor.seconds, 8, 'f', 2)
                           .arg(double(floor.peakKb) / 1024.0, 9, 'f', 1)
                           .arg(figure.seconds / floor.seconds, 8, 'f', 2)
                           .arg(loadAverage());
                out.flush();
            }
        }
    }
    // The exit code tells only whether every run completed. A missed goal shows in the figures and
    // does not change it.
    return failures == 0 ? 0 : 1;
}

// Sales rung up while the till imports the shop it holds.
int runInUseTable(const QList<int64_t>& sizes) {
    QTextStream out(stdout);
    out << QStringLiteral("disk: %1, load at start: %2\n")
               .arg(QString::fromLocal8Bit(qgetenv("TALLYMAR_TEST_TMPDIR")), loadAverage());
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7  %8\n")
               .arg(QStringLiteral("sales"), 8)
               .arg(QStringLiteral("import s"), 9)
               .arg(QStringLiteral("sold"), 6)
               .arg(QStringLiteral("longest ms"), 11)
               .arg(QStringLiteral(">150 ms"), 8)
               .arg(QStringLiteral("first ms"), 9)
               .arg(QStringLiteral("idle ms"), 8)
               .arg(QStringLiteral("load"));
    out.flush();
    int failures = 0;
    for (const int64_t sales : sizes) {
        QProcess server;
        const QString url = startServer(server, sales);
        if (url.isEmpty()) {
            out << "could not start build/sync_test_server\n";
            return 1;
        }
        // Started here rather than through runChild, which reads only the time and the peak; this
        // table needs the waits as well.
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--import-in-use"), url, QString::number(sales)});
        child.waitForFinished(-1);
        // The child imports from this server twice, so the server may stop only once the child has
        // ended.
        server.kill();
        server.waitForFinished();
        const QString text = QString::fromUtf8(child.readAllStandardOutput());
        // The second figure, the peak memory, is matched but not captured, so the groups are:
        // seconds, sales made, longest wait, waits over 150 ms, first wait and idle longest.
        static const QRegularExpression pattern(
            QStringLiteral("RESULT ([0-9.]+) [0-9]+ ([0-9]+) ([0-9.]+) ([0-9]+) ([-0-9.]+) "
                           "([0-9.]+)"));
        const QRegularExpressionMatch m = pattern.match(text);
        if (child.exitCode() != 0 || !m.hasMatch()) {
            out << QStringLiteral("%1 failed\n").arg(sales, 8);
            ++failures;
            out.flush();
            continue;
        }
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7  %8\n")
                   .arg(sales, 8)
                   .arg(m.captured(1).toDouble(), 9, 'f', 2)
                   .arg(m.captured(2), 6)
                   .arg(m.captured(3), 11)
                   .arg(m.captured(4), 8)
                   .arg(m.captured(5), 9)
                   .arg(m.captured(6), 8)
                   .arg(loadAverage());
        out.flush();
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

// One program serves as both the table and its children: runChild and runInUseTable start this
// same executable with a child mode. The application object comes first because the event loops,
// QProcess and applicationFilePath() depend on it.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A child mode is taken only with its exact number of arguments, counting the program's own
    // name.
    if (args.size() == 4 && args[1] == QLatin1String("--join"))
        return runJoin(args[2], args[3].toLongLong(), false);
    if (args.size() == 4 && args[1] == QLatin1String("--recover"))
        return runJoin(args[2], args[3].toLongLong(), true);
    if (args.size() == 4 && args[1] == QLatin1String("--import-in-use"))
        return runImportInUse(args[2], args[3].toLongLong());
    if (args.size() == 3 && args[1] == QLatin1String("--floor"))
        return runFloor(args[2].toLongLong());
    QList<int64_t> sizes = {20000, 200000};
    bool slowDevice = false;
    bool inUse = false;
    for (int k = 1; k < args.size(); ++k) {
        if (args[k] == QLatin1String("--slow-device")) {
            slowDevice = true;
        } else if (args[k] == QLatin1String("--in-use")) {
            // The in-use table has no slowed runs, so --slow-device has no effect beside this.
            inUse = true;
        } else if (args[k] == QLatin1String("--sales") && k + 1 < args.size()) {
            // The given list replaces the default sizes: --sales 500,2000 runs just those two, in
            // that order. Without a list after it, the option is passed over and the defaults
            // stay.
            sizes.clear();
            for (const QString& n : args[++k].split(QLatin1Char(','))) sizes << n.toLongLong();
        }
    }
    // Called here too, although each child calls it, because the table's heading prints the
    // directory from the environment.
    onDisk();
    return inUse ? runInUseTable(sizes) : runTable(sizes, slowDevice);
}
