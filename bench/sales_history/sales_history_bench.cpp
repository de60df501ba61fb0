// The sales history's two reads over a database that holds 200,000 past sales of two years: a
// month of the list (the repository's rows, ready for the screen) and one sale's detail, each
// beside the same reads in plain SQL.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <memory>

#include "core/database/app_database.h"
#include "core/database/daos/sale_queries.h"
#include "core/storage/preferences_store.h"
#include "core/utils/id_generator.h"
#include "core/utils/money_minor_units.h"
#include "features/sales/data/repositories/sales_repository_impl.h"

namespace {

constexpr int kPastSales = 200000;

template <class T>
T wait(QFuture<T> future) {
    future.waitForFinished();
    // Moved out as the history screen takes it.
    if constexpr (!std::is_void_v<T>) return future.takeResult();
}

// One business with 200,000 closed sales of two items each over two years back from now (one
// every 315 seconds, so a month holds about 8,220 of them), and one payment line each.
struct History {
    QTemporaryDir dir;
    std::shared_ptr<PreferencesStore> prefs;
    std::shared_ptr<AppDatabase> db;
    QString business = generateUuid();
    QString path;
    QString someSale;

    History() {
        path = dir.filePath(QStringLiteral("bench.sqlite"));
        prefs = std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));
        db = std::make_shared<AppDatabase>(path, prefs);
        const QString biz = business;
        const int64_t now = QDateTime::currentSecsSinceEpoch();
        someSale = wait(db->run([biz, now](DbSession& s) {
            s.execute(QStringLiteral("INSERT INTO businesses (id, name, created_at) VALUES (?, "
                                     "'Bench', 1700000000)"),
                      {biz});
            s.execute(QStringLiteral(
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                          "i < ?) INSERT INTO sales (id, business_id, total_amount, "
                          "discount_amount, final_amount, payment_method, created_at, device_id, "
                          "device_code, device_sequence, sale_number, paid_amount, "
                          "balance_amount, payment_status, order_status, user_id) SELECT "
                          "lower(hex(randomblob(16))), ?, 650, 0, 650, 'Cash', ? - n.i * 315, "
                          "'dev', 'T1', n.i, printf('TM-T1-%05d', n.i), 650, 0, 'paid', "
                          "'closed', CASE WHEN n.i % 3 = 0 THEN NULL ELSE 'staff-' || (n.i % "
                          "4) END FROM n"),
                      {int64_t(kPastSales), biz, now});
            s.execute(QStringLiteral(
                "INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total, "
                "item_status) SELECT lower(hex(randomblob(16))), id, 'p1', 1, 250, 250, "
                "'completed' FROM sales UNION ALL SELECT lower(hex(randomblob(16))), id, 'p2', "
                "1, 400, 400, 'completed' FROM sales"));
            s.execute(QStringLiteral(
                "INSERT INTO sale_payment_splits (id, sale_id, method_name, amount) SELECT "
                "lower(hex(randomblob(16))), id, 'Cash', 650 FROM sales"));
            return std::get<QString>(s.selectValue(QStringLiteral(
                "SELECT id FROM sales ORDER BY created_at DESC LIMIT 1 OFFSET 500")));
        }));
    }
};

History& history() {
    static History h;
    return h;
}

SaleListFilter lastThirtyDays() {
    const QDateTime end = QDateTime(QDate::currentDate(), QTime(0, 0)).addSecs(86400);
    SaleListFilter filter;
    filter.from = end.addSecs(-30 * 86400);
    filter.to = end;
    return filter;
}

void BM_HistoryMonthRepository(benchmark::State& state) {
    History& h = history();
    SalesRepositoryImpl repo(*h.db, false);
    const SaleListFilter filter = lastThirtyDays();
    size_t rows = 0;
    for (auto _ : state) {
        const std::vector<SaleEntity> sales = wait(repo.listSalesFiltered(h.business, filter));
        rows = sales.size();
        benchmark::DoNotOptimize(sales.data());
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_HistoryMonthRepository)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The read alone, timed inside its database job: what the worker spends on the month.
void BM_HistoryMonthInsideJob(benchmark::State& state) {
    History& h = history();
    SaleFilterArgs args;
    const SaleListFilter filter = lastThirtyDays();
    args.from = filter.from;
    args.to = filter.to;
    const QString business = h.business;
    for (auto _ : state) {
        const qint64 nanos = wait(h.db->run([business, args](DbSession& s) {
            QElapsedTimer timer;
            timer.start();
            auto rows = SaleQueries(s).listSaleRowsFiltered(business, args);
            benchmark::DoNotOptimize(rows.data());
            return timer.nsecsElapsed();
        }));
        state.SetIterationTime(double(nanos) / 1e9);
    }
}
BENCHMARK(BM_HistoryMonthInsideJob)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Floor: the app's own statement straight from SQLite, the same columns read into the same
// record (texts as QString, every amount, the times as local date-times).
void BM_HistoryMonthPlainSql(benchmark::State& state) {
    History& h = history();
    sqlite3* raw = nullptr;
    sqlite3_open_v2(h.path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const SaleListFilter filter = lastThirtyDays();
    const QByteArray business = h.business.toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw,
                       "SELECT id, sale_number, business_id, total_amount, discount_amount, "
                       "service_charge_amount, tax_amount, final_amount, payment_method, "
                       "created_at, user_id, refunded_at, sale_type, paid_amount, "
                       "balance_amount, payment_status, order_status, table_name FROM sales "
                       "WHERE business_id = ? AND order_status = 'closed' AND created_at >= ? "
                       "AND created_at < ? ORDER BY created_at ASC, rowid ASC",
                       -1, &st, nullptr);
    auto text = [st](int i) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                 sqlite3_column_bytes(st, i));
    };
    size_t rows = 0;
    for (auto _ : state) {
        std::vector<SaleEntity> sales;
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, business.constData(), int(business.size()), SQLITE_STATIC);
        sqlite3_bind_int64(st, 2, filter.from->toSecsSinceEpoch());
        sqlite3_bind_int64(st, 3, filter.to->toSecsSinceEpoch());
        while (sqlite3_step(st) == SQLITE_ROW) {
            SaleEntity& s = sales.emplace_back();
            s.id = text(0);
            s.saleNumber = text(1);
            s.businessId = text(2);
            s.totalAmount = fromMinorUnits(sqlite3_column_int64(st, 3));
            s.discountAmount = fromMinorUnits(sqlite3_column_int64(st, 4));
            s.serviceChargeAmount = fromMinorUnits(sqlite3_column_int64(st, 5));
            s.taxAmount = fromMinorUnits(sqlite3_column_int64(st, 6));
            s.finalAmount = fromMinorUnits(sqlite3_column_int64(st, 7));
            s.paymentMethod = text(8);
            s.createdAt = QDateTime::fromSecsSinceEpoch(sqlite3_column_int64(st, 9));
            if (sqlite3_column_type(st, 10) != SQLITE_NULL) s.userId = text(10);
            if (sqlite3_column_type(st, 11) != SQLITE_NULL) {
                s.refundedAt = QDateTime::fromSecsSinceEpoch(sqlite3_column_int64(st, 11));
            }
            s.saleType = saleTypeFromStored(text(12));
            s.paidAmount = fromMinorUnits(sqlite3_column_int64(st, 13));
            s.balanceAmount = fromMinorUnits(sqlite3_column_int64(st, 14));
            s.paymentStatus = salePaymentStatusFromStored(text(15));
            s.orderStatus = saleOrderStatusFromStored(text(16));
        }
        // Newest first, as the app turns them.
        std::reverse(sales.begin(), sales.end());
        rows = sales.size();
        benchmark::DoNotOptimize(sales.data());
    }
    state.counters["rows"] = double(rows);
    sqlite3_finalize(st);
    sqlite3_close(raw);
}
BENCHMARK(BM_HistoryMonthPlainSql)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// Opening Sales on "Today": the day's rows, as the screen reads them.
void BM_HistoryTodayRepository(benchmark::State& state) {
    History& h = history();
    SalesRepositoryImpl repo(*h.db, false);
    SaleListFilter filter;
    filter.from = QDate::currentDate().startOfDay();
    filter.to = QDate::currentDate().addDays(1).startOfDay();
    size_t rows = 0;
    for (auto _ : state) {
        const std::vector<SaleEntity> sales = wait(repo.listSalesFiltered(h.business, filter));
        rows = sales.size();
        benchmark::DoNotOptimize(sales.data());
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_HistoryTodayRepository)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// What tells the open history that sales changed, from a sale's commit to the notice on the
// main thread: the table's change count the screen listens to now (Arg 0), and the list of
// every closed sale it listened to before (Arg 1), in the same run. Waits on the emission
// itself, no polling.
void BM_HistoryLiveSignalAfterASale(benchmark::State& state) {
    History& h = history();
    SalesRepositoryImpl repo(*h.db, false);
    int64_t emissions = 0;
    QEventLoop* waiting = nullptr;
    const auto arrived = [&] {
        ++emissions;
        if (waiting) waiting->quit();
    };
    StreamSubscription live;
    if (state.range(0) == 0) {
        auto changes = std::make_shared<std::atomic<int64_t>>(0);
        live = h.db->watch({QStringLiteral("sales")},
                           [changes](DbSession&) { return changes->fetch_add(1); })
                   .listen([&](const int64_t&) { arrived(); });
    } else {
        live = repo.watchSalesForBusiness(h.business).listen([&](const std::vector<SaleEntity>&) {
            arrived();
        });
    }
    const auto waitAfter = [&](int64_t before) {
        if (emissions > before) return true;
        QEventLoop loop;
        waiting = &loop;
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        waiting = nullptr;
        return emissions > before;
    };
    if (!waitAfter(0)) {
        state.SkipWithError("no first value");
        return;
    }
    for (auto _ : state) {
        const int64_t before = emissions;
        h.db->notifyUpdates({{QStringLiteral("sales"), UpdateKind::update}});
        if (!waitAfter(before)) {
            state.SkipWithError("no notice");
            break;
        }
    }
}
BENCHMARK(BM_HistoryLiveSignalAfterASale)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(10)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_SaleDetailOneJob(benchmark::State& state) {
    History& h = history();
    SalesRepositoryImpl repo(*h.db, false);
    for (auto _ : state) {
        auto detail = wait(repo.getSaleDetail(h.someSale));
        benchmark::DoNotOptimize(detail);
    }
}
BENCHMARK(BM_SaleDetailOneJob)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

// The three reads the detail made before, each its own job.
void BM_SaleDetailThreeJobs(benchmark::State& state) {
    History& h = history();
    SalesRepositoryImpl repo(*h.db, false);
    for (auto _ : state) {
        auto sale = wait(repo.getSaleById(h.someSale));
        auto items = wait(repo.getItemsForSale(h.someSale));
        auto payments = wait(repo.getPaymentSplitsForSale(h.someSale));
        benchmark::DoNotOptimize(sale);
        benchmark::DoNotOptimize(items);
        benchmark::DoNotOptimize(payments);
    }
}
BENCHMARK(BM_SaleDetailThreeJobs)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_SaleDetailPlainSql(benchmark::State& state) {
    History& h = history();
    sqlite3* raw = nullptr;
    sqlite3_open_v2(h.path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray id = h.someSale.toUtf8();
    const char* sqls[] = {"SELECT * FROM sales WHERE id = ?",
                          "SELECT * FROM sale_items WHERE sale_id = ? ORDER BY rowid",
                          "SELECT * FROM sale_payment_splits WHERE sale_id = ? ORDER BY id"};
    sqlite3_stmt* statements[3] = {};
    for (int i = 0; i < 3; ++i) sqlite3_prepare_v2(raw, sqls[i], -1, &statements[i], nullptr);
    for (auto _ : state) {
        int columns = 0;
        for (sqlite3_stmt* st : statements) {
            sqlite3_reset(st);
            sqlite3_bind_text(st, 1, id.constData(), int(id.size()), SQLITE_STATIC);
            while (sqlite3_step(st) == SQLITE_ROW) columns += sqlite3_column_count(st);
        }
        benchmark::DoNotOptimize(columns);
    }
    for (sqlite3_stmt* st : statements) sqlite3_finalize(st);
    sqlite3_close(raw);
}
BENCHMARK(BM_SaleDetailPlainSql)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
