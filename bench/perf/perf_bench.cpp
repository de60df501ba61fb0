// The hot paths at the size of a real shop (see shop_file.h). The file is generated once
// per run in a temporary folder. `--without-indexes` drops the secondary indexes first,
// for the figures before them; the open that follows in the same run does not bring
// them back, since they are made only when a file is opened. The CPU column is the time
// of the whole process (the database worker included), which a busy machine disturbs
// less than the wall-clock time.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/database/app_database.h"
#include "core/database/daos/product_dao.h"
#include "core/database/daos/sale_dao.h"
#include "core/database/secondary_indexes.h"
#include "features/dashboard/data/repositories/dashboard_repository_impl.h"
#include "features/dashboard/data/repositories/dashboard_stats_query.h"
#include "features/restaurant/data/kitchen_repository_impl.h"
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
};

// TALLYMAR_BENCH_SHOP_FILE=<path> keeps the generated file there and starts later runs
// from a copy of it (for profilers, under which generating it takes too long).
QString keptShopFile() {
    return gWithoutIndexes ? QString() : qEnvironmentVariable("TALLYMAR_BENCH_SHOP_FILE");
}

Shop& shop() {
    static Shop* s = gShop = [] {
        auto* shop = new Shop;
        const QString path = shop->dir.file("shop.sqlite");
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
                             return fillShopFile(session);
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

// The sale detail and the saved-sale receipt: a sale with its lines and payments.
void BM_SaleWithLinesAndPayments(benchmark::State& state) {
    Shop& s = shop();
    size_t i = 0;
    for (auto _ : state) {
        const QString id = s.file.someSaleIds[int(i++ % size_t(s.file.someSaleIds.size()))];
        auto sale = s.dao->getById(id);
        auto items = s.dao->itemsForSale(id);
        auto splits = s.dao->paymentSplitsForSale(id);
        benchmark::DoNotOptimize(await(sale));
        benchmark::DoNotOptimize(await(items));
        benchmark::DoNotOptimize(await(splits));
    }
}
BENCHMARK(BM_SaleWithLinesAndPayments)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The sales history: state.range(0) days ending today.
void BM_SalesHistory(benchmark::State& state) {
    Shop& s = shop();
    const QDate today = s.file.lastDay;
    SaleFilterArgs filter{.from = dayStart(today.addDays(1 - int(state.range(0)))),
                          .to = dayStart(today.addDays(1))};
    size_t rows = 0;
    for (auto _ : state) rows = await(s.dao->listSalesFiltered(s.file.businessId, filter)).size();
    state.counters["sales"] = double(rows);
}
BENCHMARK(BM_SalesHistory)->Arg(1)->Arg(30)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The same month-long history, but each time of a month read for the first time in the
// run, so that nothing read before can be reused (the local date-times of the rows).
void BM_SalesHistoryOfAnUnreadMonth(benchmark::State& state) {
    Shop& s = shop();
    static int month = 0;  // repetitions go on further back
    size_t rows = 0;
    for (auto _ : state) {
        const QDate last = s.file.lastDay.addDays(-30 * ++month);
        SaleFilterArgs filter{.from = dayStart(last.addDays(-29)), .to = dayStart(last.addDays(1))};
        rows = await(s.dao->listSalesFiltered(s.file.businessId, filter)).size();
    }
    state.counters["sales"] = double(rows);
}
BENCHMARK(BM_SalesHistoryOfAnUnreadMonth)
    ->Iterations(10)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// What a month's business report loads: the month's sales, then the lines and payments
// of each, one sale after another. Arg 0: all in one job; arg 1: one job per read, as a
// caller of the DAO's futures would do. Without the indexes each read takes about as
// long as a scan of the lines, so only the month's first 60 sales are loaded then (the
// "sales" counter says how many were).
void BM_MonthReportLoad(benchmark::State& state) {
    Shop& s = shop();
    const QDate today = s.file.lastDay;
    SaleFilterArgs filter{.from = dayStart(QDate(today.year(), today.month(), 1)),
                          .to = dayStart(today.addDays(1))};
    const bool jobPerRead = state.range(0) == 1;
    const size_t limit = gWithoutIndexes ? 60 : SIZE_MAX;
    const QString business = s.file.businessId;
    size_t lines = 0;
    size_t sales = 0;
    for (auto _ : state) {
        lines = 0;
        if (!jobPerRead) {
            auto counts = await(s.db->run([business, filter, limit](DbSession& session) {
                SaleQueries q(session);
                size_t n = 0;
                auto list = q.listSalesFiltered(business, filter);
                if (list.size() > limit) list.erase(list.begin() + ptrdiff_t(limit), list.end());
                for (const Sale& sale : list) {
                    n += q.itemsForSale(sale.id()).size();
                    n += q.paymentSplitsForSale(sale.id()).size();
                }
                return std::make_pair(list.size(), n);
            }));
            sales = counts.first;
            lines = counts.second;
        } else {
            auto list = await(s.dao->listSalesFiltered(business, filter));
            if (list.size() > limit) list.erase(list.begin() + ptrdiff_t(limit), list.end());
            for (const Sale& sale : list) {
                lines += await(s.dao->itemsForSale(sale.id())).size();
                lines += await(s.dao->paymentSplitsForSale(sale.id())).size();
            }
            sales = list.size();
        }
    }
    state.counters["sales"] = double(sales);
    state.counters["lines+payments"] = double(lines);
}
BENCHMARK(BM_MonthReportLoad)
    ->Arg(0)
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BM_PendingSyncRowsForBusiness(benchmark::State& state) {
    Shop& s = shop();
    size_t rows = 0;
    for (auto _ : state) rows = await(s.db->pendingSyncRowsForBusiness(s.file.businessId)).size();
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_PendingSyncRowsForBusiness)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The dashboard's figures the way they were computed before the aggregates: every
// product and every closed sale of the business read into rows, then counted.
void BM_DashboardFiguresByReadingEveryRow(benchmark::State& state) {
    Shop& s = shop();
    const QString business = s.file.businessId;
    const QDateTime now = s.now;
    for (auto _ : state) {
        auto stats = await(s.db->run([business, now](DbSession& session) {
            const auto products = ProductDao::listByBusiness(session, business);
            const auto sales = SaleQueries(session).closedSalesForBusiness(business);
            const QDateTime start(now.date(), QTime(0, 0));
            const QDateTime end = start.addSecs(86400);
            DashboardStats st;
            for (const Sale& sale : sales) {
                if (sale.createdAt() >= start && sale.createdAt() < end) {
                    st.todaySalesTotal += sale.finalAmount();
                    ++st.todaySalesCount;
                }
                if (!sale.refundedAt() && (sale.paymentStatus() == QLatin1String("partial") ||
                                           sale.paymentStatus() == QLatin1String("unpaid"))) {
                    st.outstandingBalance += sale.balanceAmount();
                }
            }
            st.productCount = int64_t(products.size());
            for (const Product& p : products) {
                if (p.tracksStock() && !p.isService() && p.stockQty() <= 5) ++st.lowStockCount;
            }
            return st;
        }));
        benchmark::DoNotOptimize(stats);
    }
}
BENCHMARK(BM_DashboardFiguresByReadingEveryRow)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// The dashboard's figures alone, as the watched query computes them.
void BM_DashboardFigures(benchmark::State& state) {
    Shop& s = shop();
    const QString business = s.file.businessId;
    const QDateTime now = s.now;
    for (auto _ : state) {
        benchmark::DoNotOptimize(await(s.db->run([business, now](DbSession& session) {
            return queryDashboardStats(session, business, now);
        })));
    }
}
BENCHMARK(BM_DashboardFigures)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

std::vector<SaleLineDraft> cart(const Shop& s, int lines, int offset) {
    std::vector<SaleLineDraft> out;
    for (int l = 0; l < lines; ++l) {
        out.push_back({s.file.productIds[(offset * 7 + l * 131) % s.file.productIds.size()], 1, 1});
    }
    return out;
}

// One more sale, then the dashboard's figures computed again and delivered.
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
    int i = 0;
    for (auto _ : state) {
        const int64_t before = figures.emissions;
        await(s.dao->completeSale({.businessId = s.file.businessId,
                                   .lines = cart(s, 1, i++),
                                   .payments = {{"Cash", 1}},
                                   .itemStatus = KitchenItemStatus::completed}));
        if (!figures.cameAfter(before)) {
            state.SkipWithError("the figures did not come again");
            break;
        }
    }
    state.counters["today"] = double(last.todaySalesCount);
}
BENCHMARK(BM_DashboardFiguresAfterOneMoreSale)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BM_CompleteSaleOfFiveLines(benchmark::State& state) {
    Shop& s = shop();
    int i = 1000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            await(s.dao->completeSale({.businessId = s.file.businessId,
                                       .lines = cart(s, 5, i++),
                                       .payments = {{"Cash", 5}},
                                       .itemStatus = KitchenItemStatus::completed})));
    }
}
BENCHMARK(BM_CompleteSaleOfFiveLines)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The floor for the sale engine: the same reads and writes as a 5-line sale in one
// transaction, as plain statements.
void BM_CompleteSaleRawSqlBaseline(benchmark::State& state) {
    Shop& s = shop();
    const QString business = s.file.businessId;
    const QString device = s.file.deviceId;
    int64_t n = 10000000;
    int i = 5000;
    for (auto _ : state) {
        const std::vector<SaleLineDraft> lines = cart(s, 5, i++);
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
        n += 1000;
    }
}
BENCHMARK(BM_CompleteSaleRawSqlBaseline)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closes the file and removes its temporary folder (a third of a gigabyte).
    delete gShop;
    return 0;
}
