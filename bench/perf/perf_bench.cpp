// The hot paths at the size of a real shop (see shop_file.h), each beside its floor in the
// same run, timed in turns (see paired_timing.h): the same statements in plain SQLite on the
// same file (plain_sqlite.h), or for the sale itself the same writes as plain statements.
// Each name says whether the path's caches are warm (the same read again) or cold (a read
// this run has not made lately). The file is generated once per run in a temporary folder,
// at the size TALLYMAR_BENCH_SALES and TALLYMAR_BENCH_PRODUCTS give (default 200,000 and
// 20,000). `--without-indexes` drops the secondary indexes first, for the figures before
// them; the open that follows in the same run does not bring them back, since they are made
// only when a file is opened.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <cstdint>
#include <cstring>
#include <memory>

#include "bench_files.h"
#include "core/database/app_database.h"
#include "core/database/daos/product_dao.h"
#include "core/database/daos/sale_dao.h"
#include "core/database/schema/local_date_times.h"
#include "core/database/secondary_indexes.h"
#include "features/dashboard/data/repositories/dashboard_repository_impl.h"
#include "features/dashboard/data/repositories/dashboard_stats_query.h"
#include "features/restaurant/data/kitchen_repository_impl.h"
#include "features/sales/data/repositories/sales_repository_impl.h"
#include "paired_timing.h"
#include "plain_sqlite.h"
#include "shop_file.h"
#include "support/temp_dir.h"
#include "support/test_clock.h"

namespace {

// Counts a stream's emissions and handles events until the next one comes. Not
// QTest::qWaitFor: it sleeps 10 ms between its looks, which would be most of what is measured.
struct EmissionWaiter {
    int64_t emissions = 0;
    QEventLoop* waiting = nullptr;

    void arrived() {
        ++emissions;
        if (waiting) waiting->quit();
    }
    bool cameAfter(int64_t before) {
        if (emissions > before) return true;
        QEventLoop loop;
        waiting = &loop;
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        waiting = nullptr;
        return emissions > before;
    }
};

bool gWithoutIndexes = false;
struct Shop;
Shop* gShop = nullptr;  // made by the first benchmark that needs it, removed at the end

struct Shop {
    TempDir dir;
    std::shared_ptr<AppDatabase> db;
    ShopFile file;
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    QDateTime now;
    std::unique_ptr<SaleDao> dao;
    QString path;
};

// TALLYMAR_BENCH_SHOP_FILE=<path> keeps the generated file there and starts later runs
// from a copy of it (for profilers, under which generating it takes too long).
QString keptShopFile() {
    if (gWithoutIndexes || qEnvironmentVariableIsSet("TALLYMAR_BENCH_SALES") ||
        qEnvironmentVariableIsSet("TALLYMAR_BENCH_PRODUCTS")) {
        return QString();
    }
    return qEnvironmentVariable("TALLYMAR_BENCH_SHOP_FILE");
}

Shop& shop() {
    static Shop* s = gShop = [] {
        auto* shop = new Shop;
        const QString path = shop->path = shop->dir.file("shop.sqlite");
        const QString kept = keptShopFile();
        const bool reuse = !kept.isEmpty() && QFile::exists(kept);
        if (reuse) QFile::copy(kept, path);
        shop->db = std::make_shared<AppDatabase>(
            path, std::make_shared<PreferencesStore>(shop->dir.file("p.json")), shop->clock);
        shop->file = shop->db
                         ->run([reuse](DbSession& session) {
                             if (reuse) return readShopFile(session);
                             if (gWithoutIndexes) {
                                 for (const SecondaryIndex& index : secondaryIndexes()) {
                                     session.execute("DROP INDEX " + index.name());
                                 }
                             }
                             return fillShopFile(session, shopFileSizeFromEnvironment());
                         })
                         .result();
        if (!kept.isEmpty() && !reuse) {
            shop->db->run([kept](DbSession& session) { session.execute("VACUUM INTO ?", {kept}); })
                .waitForFinished();
        }
        shop->now = QDateTime(shop->file.lastDay, QTime(20, 0));
        shop->clock->set(shop->now);
        shop->dao = std::make_unique<SaleDao>(*shop->db);
        return shop;
    }();
    return *s;
}

template <class T>
T await(QFuture<T> f) {
    f.waitForFinished();
    return f.result();
}
void await(QFuture<void> f) { f.waitForFinished(); }

QDateTime dayStart(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

// The statements `work` runs on the app's connection, with their values written in.
template <class F>
QStringList statementsOf(Shop& s, F work) {
    auto capture = std::make_shared<StatementCapture>();
    await(s.db->run([capture](DbSession& session) { capture->attach(session); }));
    work();
    await(s.db->run([](DbSession& session) { StatementCapture::detach(session); }));
    return capture->statements();
}

// A sale's detail page and the saved-sale receipt: the sale, its lines and its payments in
// one job, beside the same three statements. Cold: each turn another sale of the history.
void BM_SaleDetailCold(benchmark::State& state) {
    Shop& s = shop();
    SalesRepositoryImpl repo(*s.db, false);
    PlainSqlite plain(s.path);
    const QStringList& ids = s.file.someSaleIds;
    paired_timing::run(
        state,
        [&](int turn) {
            benchmark::DoNotOptimize(await(repo.getSaleDetail(ids[turn % ids.size()])));
        },
        [&](int turn) {
            // Another sale than the app's of the turn, so neither finds the other's pages.
            const QString id = ids[(turn + ids.size() / 2) % ids.size()];
            readSaleDetail(plain, id);
        });
}
BENCHMARK(BM_SaleDetailCold)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

// The days of the history screen's list: `days` days ending `back` days before today.
SaleListFilter historyDays(const Shop& s, int days, int back) {
    const QDate last = s.file.lastDay.addDays(-back);
    SaleListFilter filter;
    filter.from = dayStart(last.addDays(1 - days));
    filter.to = dayStart(last.addDays(1));
    return filter;
}

// The history's list of a period as the screen asks for it (the repository's entities,
// newest first), beside the app's own statement in plain SQLite. `cold` makes the worker
// forget the local times it remembers before each turn, so that a small shop's whole
// history, which fits in what it remembers, is read as cold as a large shop's month.
void historyBesideFloor(benchmark::State& state, const std::function<SaleListFilter(int)>& period,
                        bool cold = false) {
    Shop& s = shop();
    SalesRepositoryImpl repo(*s.db, false);
    PlainSqlite plain(s.path);
    const QString business = s.file.businessId;
    size_t rows = 0;
    size_t floorRows = 0;
    paired_timing::run(
        state,
        [&](int turn) {
            // Moved out of the future as the history screen takes it.
            QFuture<std::vector<SaleEntity>> read = repo.listSalesFiltered(business, period(turn));
            read.waitForFinished();
            const std::vector<SaleEntity> sales = read.takeResult();
            rows = sales.size();
        },
        [&](int turn) {
            const SaleListFilter filter = period(turn);
            floorRows = plain.run(SaleQueries::saleListStatement(
                business, SaleFilterArgs{.from = filter.from, .to = filter.to}));
        },
        [&](int) {
            if (cold) await(s.db->run([](DbSession&) { local_date_times::forgetRemembered(); }));
        });
    state.counters["sales"] = double(rows);
    if (rows != floorRows) state.SkipWithError("the floor read other rows");
}

// Opening Sales on "Today", again and again as the open screen reloads after each change.
void BM_HistoryDayWarm(benchmark::State& state) {
    const Shop& s = shop();
    historyBesideFloor(state, [&s](int) { return historyDays(s, 1, 0); });
}
BENCHMARK(BM_HistoryDayWarm)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

// The last 30 days, again and again: the worker remembers the month's local times.
void BM_HistoryMonthWarm(benchmark::State& state) {
    const Shop& s = shop();
    historyBesideFloor(state, [&s](int) { return historyDays(s, 30, 0); });
}
BENCHMARK(BM_HistoryMonthWarm)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

// Each turn 30 days further back, none read lately: the month's local times are made anew
// and its pages are not in the connection's cache, as when the screen first shows a month.
void BM_HistoryMonthCold(benchmark::State& state) {
    const Shop& s = shop();
    const int months = std::max(1, int(s.file.firstDay.daysTo(s.file.lastDay) / 30) - 1);
    historyBesideFloor(
        state, [&s, months](int turn) { return historyDays(s, 30, 30 * (1 + turn % months)); },
        true);
}
BENCHMARK(BM_HistoryMonthCold)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

// The rows the sync has yet to push, read before each push. Warm: the same read again.
void BM_PendingSyncRowsWarm(benchmark::State& state) {
    Shop& s = shop();
    const QString business = s.file.businessId;
    size_t rows = 0;
    const QStringList statements =
        statementsOf(s, [&] { rows = await(s.db->pendingSyncRowsForBusiness(business)).size(); });
    PlainSqlite plain(s.path);
    paired_timing::run(
        state, [&](int) { rows = await(s.db->pendingSyncRowsForBusiness(business)).size(); },
        [&](int) { plain.runAll(statements); });
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_PendingSyncRowsWarm)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

// The dashboard's figures, as its watched query computes them in a job. Warm.
void BM_DashboardFiguresWarm(benchmark::State& state) {
    Shop& s = shop();
    const QString business = s.file.businessId;
    const QDateTime now = s.now;
    const auto figures = [&] {
        benchmark::DoNotOptimize(await(s.db->run([business, now](DbSession& session) {
            return queryDashboardStats(session, business, now);
        })));
    };
    const QStringList statements = statementsOf(s, figures);
    PlainSqlite plain(s.path);
    paired_timing::run(
        state, [&](int) { figures(); }, [&](int) { plain.runAll(statements); });
}
BENCHMARK(BM_DashboardFiguresWarm)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

std::vector<SaleLineDraft> cart(const Shop& s, int lines, int offset) {
    std::vector<SaleLineDraft> out;
    for (int l = 0; l < lines; ++l) {
        out.push_back({s.file.productIds[(offset * 7 + l * 131) % s.file.productIds.size()], 1, 1});
    }
    return out;
}

// The floor of a sale: the same reads and writes as the sale engine's, in one transaction,
// as plain statements through the app's own connection.
void rawSale(Shop& s, const std::vector<SaleLineDraft>& lines, int64_t n) {
    const QString business = s.file.businessId;
    const QString device = s.file.deviceId;
    const int64_t at = s.now.toSecsSinceEpoch();
    await(s.db->transaction([business, device, lines, at, n](DbSession& q) {
        for (const SaleLineDraft& line : lines) {
            q.select("SELECT * FROM products WHERE id = ?", {line.productId});
        }
        q.select(
            "SELECT * FROM business_devices WHERE business_id = ? "
            "ORDER BY created_at ASC, rowid ASC LIMIT 1",
            {business});
        const int64_t seq = q.selectInt(
            "SELECT COALESCE(MAX(device_sequence), 0) + 1 FROM "
            "sales WHERE business_id = ? AND device_id = ?",
            {business, device});
        const QString saleId = QStringLiteral("raw-%1").arg(n + seq);
        q.execute(
            "INSERT INTO sales (id, business_id, total_amount, final_amount, "
            "payment_method, created_at, device_id, device_code, device_sequence, "
            "sale_number, paid_amount) VALUES (?, ?, 500, 500, 'Cash', ?, ?, 'K7Q2', ?, "
            "?, 500)",
            {saleId, business, at, device, seq, QStringLiteral("R-%1").arg(seq)});
        q.execute(
            "INSERT INTO sale_payment_splits (id, sale_id, method_name, amount) "
            "VALUES (?, ?, 'Cash', 500)",
            {saleId + "-p", saleId});
        int l = 0;
        for (const SaleLineDraft& line : lines) {
            const QString suffix = QStringLiteral("-%1").arg(l++);
            q.execute(
                "INSERT INTO sale_items (id, sale_id, product_id, quantity, price, "
                "total) VALUES (?, ?, ?, 1, 100, 100)",
                {saleId + suffix, saleId, line.productId});
            q.execute(
                "UPDATE products SET stock_qty = stock_qty - 1, updated_at = ? "
                "WHERE id = ?",
                {at, line.productId});
            q.execute(
                "INSERT INTO stock_adjustments (id, business_id, product_id, "
                "quantity_delta, reason_code, note, created_at) "
                "VALUES (?, ?, ?, -1, 'pos_sale', 'Sale', ?)",
                {saleId + suffix + "a", business, line.productId, at});
        }
    }));
}

CompleteSaleRequest saleOf(const Shop& s, int lines, int offset) {
    return {.businessId = s.file.businessId,
            .lines = cart(s, lines, offset),
            .payments = {{"Cash", double(lines)}},
            .itemStatus = KitchenItemStatus::completed};
}

// One more sale, then the dashboard's figures computed again and delivered on the main
// thread; beside the plain sale and the figures' own statements replayed.
void BM_DashboardFiguresAfterOneMoreSale(benchmark::State& state) {
    Shop& s = shop();
    DashboardRepositoryImpl repository(s.db);
    EmissionWaiter figures;
    DashboardStats last;
    StreamSubscription sub =
        repository.watchStats(s.file.businessId).listen([&](const DashboardStats& st) {
            last = st;
            figures.arrived();
        });
    if (!figures.cameAfter(0)) {
        state.SkipWithError("the figures never came");
        return;
    }
    const QString business = s.file.businessId;
    const QDateTime now = s.now;
    const QStringList statements = statementsOf(s, [&] {
        await(s.db->run([business, now](DbSession& session) {
            return queryDashboardStats(session, business, now);
        }));
    });
    PlainSqlite plain(s.path);
    bool failed = false;
    paired_timing::run(
        state,
        [&](int turn) {
            const int64_t before = figures.emissions;
            await(s.dao->completeSale(saleOf(s, 1, turn)));
            if (!figures.cameAfter(before)) failed = true;
        },
        [&](int turn) {
            rawSale(s, cart(s, 1, 3000 + turn), 20000000 + 1000 * int64_t(turn));
            plain.runAll(statements);
        });
    if (failed) state.SkipWithError("the figures did not come again");
    state.counters["today"] = double(last.todaySalesCount);
}
BENCHMARK(BM_DashboardFiguresAfterOneMoreSale)
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A sale of five lines stored, beside the same reads and writes as plain statements.
void BM_CompleteSaleOfFiveLines(benchmark::State& state) {
    Shop& s = shop();
    paired_timing::run(
        state,
        [&](int turn) {
            benchmark::DoNotOptimize(await(s.dao->completeSale(saleOf(s, 5, 1000 + turn))));
        },
        [&](int turn) { rawSale(s, cart(s, 5, 5000 + turn), 10000000 + 1000 * int64_t(turn)); });
}
BENCHMARK(BM_CompleteSaleOfFiveLines)
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The kitchen queue of a restaurant with 200,000 past sales, all served: 20 tables' open
// orders of three items each. One press on the kitchen display moves one item a step on,
// and the queue is read again and delivered; it must not read the past sales to do so.
void BM_KitchenQueueAfterOneStatusChange(benchmark::State& state) {
    Shop& s = shop();
    const QString business = s.file.businessId;
    std::vector<QString> itemIds;
    for (int order = 0; order < 20; ++order) {
        const QString saleId = await(s.dao->completeSale({.businessId = business,
                                                          .lines = cart(s, 3, 5000 + order),
                                                          .itemStatus = KitchenItemStatus::newItem,
                                                          .orderStatus = QStringLiteral("open"),
                                                          .tableNumber = order + 1}));
        for (const SaleItem& item : await(s.dao->itemsForSale(saleId))) {
            itemIds.push_back(item.id());
        }
    }
    KitchenRepositoryImpl kitchen(*s.db);
    EmissionWaiter queue;
    size_t queued = 0;
    StreamSubscription sub =
        kitchen.watchItems(business, false).listen([&](const std::vector<KitchenOrderItem>& q) {
            queued = q.size();
            queue.arrived();
        });
    if (!queue.cameAfter(0)) {
        state.SkipWithError("the queue never came");
        return;
    }
    const KitchenItemStatus steps[] = {KitchenItemStatus::preparing, KitchenItemStatus::ready,
                                       KitchenItemStatus::completed};
    size_t press = 0;
    for (auto _ : state) {
        const size_t item = press % itemIds.size();
        const KitchenItemStatus status = steps[(press / itemIds.size()) % 3];
        ++press;
        const int64_t before = queue.emissions;
        await(kitchen.updateItemStatus(business, itemIds[item], status));
        if (!queue.cameAfter(before)) {
            state.SkipWithError("the queue did not come again");
            break;
        }
    }
    state.counters["queued"] = double(queued);
}
// 60 items, three steps each: every press is a real move forward.
BENCHMARK(BM_KitchenQueueAfterOneStatusChange)
    ->Iterations(150)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
    // As the app's process starts.
    local_date_times::pinLocalZoneToSystemFile();
    QCoreApplication app(argc, argv);
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--without-indexes") == 0) {
            gWithoutIndexes = true;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    bench_files::announce();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closes the file and removes its temporary folder (a third of a gigabyte).
    delete gShop;
    return 0;
}
