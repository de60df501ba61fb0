// A till joining a shop of 20,000 and of 200,000 sales by its pairing code, against the
// loopback server in a process of its own (build/sync_test_server, which makes the shop's
// rows up while it sends the export), on this machine's disk. Beside each join its floor: the
// same rows written in one transaction by plain statements. Each figure comes from a process
// of its own, so that its peak memory is its own. Goals: the 200,000-sale join under 300 MB
// of peak memory and within 3x its floor, the 20,000-sale join within 3x its floor.
//
//   bench_sync_join [--sales N,N,...]        the table (default 20000,200000)
//   bench_sync_join --join URL SALES          one join (child)
//   bench_sync_join --floor SALES             one floor (child)
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QNetworkProxy>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

#include "core/database/db_session.h"
#include "core/sync/sync_service.h"
#include "support/database_fixture.h"

namespace {

const QString kCode = QStringLiteral("K7QX2MZP9A");
const QString kShop = QStringLiteral("generated-shop");
constexpr int kProducts = 200;
constexpr int64_t kBaseTime = 1765000000;

long peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

template <class T>
bool waitFor(const QFuture<T>& future) {
    if (future.isFinished()) return true;
    QEventLoop loop;
    QFutureWatcher<T> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished()) loop.exec();
    return future.isFinished();
}

// The shop's files go to the disk, not to the RAM disk the tests prefer.
void onDisk() {
    if (qEnvironmentVariableIsEmpty("TALLYMAR_TEST_TMPDIR"))
        qputenv("TALLYMAR_TEST_TMPDIR", QByteArrayLiteral("/tmp"));
}

int runJoin(const QString& url, int64_t sales) {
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
    QElapsedTimer timer;
    timer.start();
    QFuture<int> joining = engine->restoreBusinessFromSyncCode(kCode);
    waitFor(joining);
    int imported = 0;
    try {
        imported = joining.result();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "join failed: %s\n", e.what());
        return 1;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const int64_t stored = db.count(QStringLiteral("SELECT COUNT(*) FROM sales"));
    if (stored != sales) {
        std::fprintf(stderr, "joined %lld sales of %lld\n", static_cast<long long>(stored),
                     static_cast<long long>(sales));
        return 1;
    }
    std::printf("RESULT %.3f %ld %d\n", seconds, peakKb(), imported);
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
            int rows = 0;
            s.execute(QStringLiteral("INSERT INTO businesses (id, name, currency, created_at, "
                                     "sync_enabled, sync_code, sync_status) VALUES (?, "
                                     "'Generated shop', 'USD', ?, 1, ?, 'synced')"),
                      {kShop, kBaseTime, kCode});
            ++rows;
            const auto uuid = [](char kind, int64_t n) {
                return QString::asprintf("%08x-0000-4000-8000-%012lld", unsigned(kind),
                                         static_cast<long long>(n));
            };
            for (int p = 0; p < kProducts; ++p, ++rows) {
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
                const int lines = n % 2 == 0 ? 3 : 4;
                const int64_t at = kBaseTime + n * 60;
                const QString sale = uuid('s', n);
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
                    const int64_t i = n * 4 + l;
                    const QString product = uuid('p', i % kProducts);
                    s.execute(QStringLiteral("INSERT INTO sale_items (id, sale_id, product_id, "
                                             "quantity, price, total, item_status, sync_status) "
                                             "VALUES (?, ?, ?, 1, 300, 300, 'served', 'synced')"),
                              {uuid('i', i), sale, product});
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

struct Figure {
    double seconds = 0;
    long peakKb = 0;
    bool ok = false;
};

Figure runChild(const QStringList& arguments) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(-1);
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    static const QRegularExpression pattern(QStringLiteral("RESULT ([0-9.]+) ([0-9]+) "));
    const QRegularExpressionMatch match = pattern.match(out);
    if (child.exitCode() != 0 || !match.hasMatch()) return {};
    return Figure{match.captured(1).toDouble(), match.captured(2).toLong(), true};
}

// The loopback server in a process of its own, with the generated shop.
QString startServer(QProcess& server, int64_t sales) {
    QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/sync_test_server");
    if (!QFileInfo::exists(program))
        program = QCoreApplication::applicationDirPath() + QStringLiteral("/../sync_test_server");
    server.start(program,
                 {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--generated-shop"),
                  QStringLiteral("%1:%2").arg(kCode).arg(sales)});
    if (!server.waitForStarted(10000)) return {};
    static const QRegularExpression pattern(QStringLiteral("on (http://127\\.0\\.0\\.1:[0-9]+)"));
    QString seen;
    for (int i = 0; i < 100 && !pattern.match(seen).hasMatch(); ++i) {
        server.waitForReadyRead(100);
        seen += QString::fromUtf8(server.readAllStandardOutput());
    }
    const QRegularExpressionMatch match = pattern.match(seen);
    return match.hasMatch() ? match.captured(1) + QStringLiteral("/api") : QString();
}

int runTable(const QList<int64_t>& sizes) {
    QTextStream out(stdout);
    out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
               .arg(QStringLiteral("sales"), 8)
               .arg(QStringLiteral("join s"), 9)
               .arg(QStringLiteral("join peak MB"), 13)
               .arg(QStringLiteral("floor s"), 9)
               .arg(QStringLiteral("floor peak MB"), 14)
               .arg(QStringLiteral("join/floor"), 11);
    out.flush();
    int failures = 0;
    for (const int64_t sales : sizes) {
        QProcess server;
        const QString url = startServer(server, sales);
        if (url.isEmpty()) {
            out << "could not start build/sync_test_server\n";
            return 1;
        }
        const Figure join = runChild({QStringLiteral("--join"), url, QString::number(sales)});
        server.kill();
        server.waitForFinished();
        const Figure floor = runChild({QStringLiteral("--floor"), QString::number(sales)});
        if (!join.ok || !floor.ok) {
            out << QStringLiteral("%1 failed\n").arg(sales, 8);
            ++failures;
            continue;
        }
        out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                   .arg(sales, 8)
                   .arg(join.seconds, 9, 'f', 2)
                   .arg(double(join.peakKb) / 1024.0, 13, 'f', 1)
                   .arg(floor.seconds, 9, 'f', 2)
                   .arg(double(floor.peakKb) / 1024.0, 14, 'f', 1)
                   .arg(join.seconds / floor.seconds, 11, 'f', 2);
        out.flush();
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--join"))
        return runJoin(args[2], args[3].toLongLong());
    if (args.size() == 3 && args[1] == QLatin1String("--floor"))
        return runFloor(args[2].toLongLong());
    QList<int64_t> sizes = {20000, 200000};
    if (args.size() == 3 && args[1] == QLatin1String("--sales")) {
        sizes.clear();
        for (const QString& n : args[2].split(QLatin1Char(','))) sizes << n.toLongLong();
    }
    return runTable(sizes);
}
