// The business reports at the size of a busy shop (see ../perf/shop_file.h): a 30-day
// period of about 6,000 sales read and computed, each time of a month not read before in
// the run, beside plain SQL doing the same reads over its own connection. The ratio of the
// two is printed at the end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <memory>

#include "../perf/shop_file.h"
#include "core/database/app_database.h"
#include "features/dashboard/data/repositories/dashboard_repository_impl.h"
#include "features/dashboard/domain/reports/report_bundle.h"
#include "l10n/app_localizations.h"
#include "support/temp_dir.h"

namespace {

struct Shop {
    TempDir dir;
    QString path;
    std::shared_ptr<AppDatabase> db;
    ShopFile file;
};
Shop* gShop = nullptr;

Shop& shop() {
    if (gShop) return *gShop;
    gShop = new Shop;
    gShop->path = gShop->dir.file("shop.sqlite");
    gShop->db = std::make_shared<AppDatabase>(
        gShop->path, std::make_shared<PreferencesStore>(gShop->dir.file("p.json")));
    gShop->file = gShop->db->run([](DbSession& s) { return fillShopFile(s); }).result();
    return *gShop;
}

// The i-th 30-day period back from the shop's last day.
ReportPeriod monthBack(const Shop& s, int i) {
    const QDateTime end(s.file.lastDay.addDays(1 - 30 * i), QTime(0, 0));
    return {end.addSecs(-2592000), end, std::nullopt};
}

double gAppSeconds = 0, gPlainSeconds = 0;
int gAppRuns = 0, gPlainRuns = 0;

void BM_ReportMonthOfAnUnreadMonth(benchmark::State& state) {
    Shop& s = shop();
    DashboardRepositoryImpl repository(s.db);
    const auto texts = lookupAppLocalizations(QLocale(QStringLiteral("en")));
    int month = 0;
    int64_t sales = 0;
    double readSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QFuture<ReportInputs> f =
            repository.loadReportInputs(s.file.businessId, monthBack(s, month++));
        f.waitForFinished();
        ReportInputs inputs = f.result();
        readSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        inputs.lowStockThreshold = 10;
        const ReportBundle bundle = buildReportBundle(inputs, *texts);
        benchmark::DoNotOptimize(bundle.revenue);
        sales = bundle.salesCount;
        gAppSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++gAppRuns;
    }
    state.counters["sales"] = double(sales);
    state.counters["read_ms"] = readSeconds / double(state.iterations()) * 1000;
}
BENCHMARK(BM_ReportMonthOfAnUnreadMonth)
    ->MeasureProcessCPUTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// The same reads with the SQLite library alone: each row stepped over and its columns read.
void BM_ReportMonthPlainSql(benchmark::State& state) {
    Shop& s = shop();
    sqlite3* db = nullptr;
    sqlite3_open_v2(s.path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray business = s.file.businessId.toUtf8();
    const char* scope =
        " s.business_id = ?1 AND s.order_status = 'closed' AND "
        "s.created_at >= ?2 AND s.created_at < ?3";
    const std::string queries[] = {
        std::string("SELECT * FROM sales s WHERE") + scope + " ORDER BY created_at DESC, rowid ASC",
        std::string("SELECT i.sale_id, i.product_id, i.quantity, CAST(i.total AS INTEGER) FROM "
                    "sales s JOIN sale_items i ON i.sale_id = s.id WHERE") +
            scope,
        std::string("SELECT p.sale_id, p.method_name, CAST(p.amount AS INTEGER) FROM sales s "
                    "JOIN sale_payment_splits p ON p.sale_id = s.id WHERE") +
            scope,
        "SELECT id, name, cost_price, stock_qty, category_id, is_service, tracks_stock FROM "
        "products WHERE business_id = ?1 AND ?2 = ?2 AND ?3 = ?3",
        "SELECT product_id, quantity_delta, reason_code FROM stock_adjustments WHERE "
        "business_id = ?1 AND created_at >= ?2 AND created_at < ?3",
    };
    int month = 12;  // months the other benchmark has not read either
    int64_t rows = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const ReportPeriod period = monthBack(s, month++);
        rows = 0;
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const std::string& sql : queries) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
            sqlite3_bind_text(st, 1, business.constData(), int(business.size()), SQLITE_STATIC);
            sqlite3_bind_int64(st, 2, period.from->toSecsSinceEpoch());
            sqlite3_bind_int64(st, 3, period.to->toSecsSinceEpoch());
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(st); ++c) {
                    if (sqlite3_column_type(st, c) == SQLITE_TEXT) {
                        benchmark::DoNotOptimize(sqlite3_column_text(st, c));
                    } else {
                        benchmark::DoNotOptimize(sqlite3_column_int64(st, c));
                    }
                }
                ++rows;
            }
            sqlite3_finalize(st);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        gPlainSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++gPlainRuns;
    }
    sqlite3_close(db);
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ReportMonthPlainSql)
    ->MeasureProcessCPUTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gAppRuns > 0 && gPlainRuns > 0) {
        const double appMs = gAppSeconds / gAppRuns * 1000,
                     plainMs = gPlainSeconds / gPlainRuns * 1000;
        std::printf("report month: %.1f ms, plain SQL reads: %.1f ms, ratio %.2f\n", appMs, plainMs,
                    appMs / plainMs);
    }
    delete gShop;
    return 0;
}
