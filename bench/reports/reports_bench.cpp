// The business reports at the size of a busy shop (see ../perf/shop_file.h): a 30-day period
// of about 6,000 sales and a year of about 73,000, each read and computed into the report,
// beside a floor that replays the app's own statements in plain SQLite over its own
// connection and steps through their rows. App and floor alternate, each on a period its
// connection has not read before (a cold page cache; the file itself lies on the RAM disk),
// and the medians and their ratio are printed at the end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "../perf/bench_files.h"
#include "../perf/shop_file.h"
#include "core/database/app_database.h"
#include "features/dashboard/data/repositories/dashboard_repository_impl.h"
#include "features/dashboard/data/repositories/report_totals_query.h"
#include "features/dashboard/domain/reports/report_bundle.h"
#include "l10n/app_localizations.h"
#include "support/temp_dir.h"

namespace {

constexpr int kLowStockThreshold = 10;

struct Shop {
    TempDir dir;
    QString path;
    ShopFile file;
};
Shop* gShop = nullptr;

Shop& shop() {
    if (gShop) return *gShop;
    gShop = new Shop;
    gShop->path = gShop->dir.file("shop.sqlite");
    AppDatabase db(gShop->path, std::make_shared<PreferencesStore>(gShop->dir.file("p.json")));
    gShop->file = db.run([](DbSession& s) { return fillShopFile(s); }).result();
    return *gShop;
}

// The i-th period of `days` days back from the shop's last day.
ReportPeriod periodBack(const Shop& s, int days, int i) {
    const QDateTime end(s.file.lastDay.addDays(1 - days * i), QTime(0, 0));
    return {end.addSecs(-int64_t(days) * 86400), end, std::nullopt};
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::vector<double> gReadSeconds;

// The app's path: the totals read in one job of a fresh database instance, then the report.
double appRun(const Shop& s, const ReportPeriod& period, const AppLocalizations& texts,
              int64_t& sales) {
    auto db = std::make_shared<AppDatabase>(
        s.path, std::make_shared<PreferencesStore>(s.dir.file("app.json")));
    db->run([](DbSession& session) { return session.selectInt("SELECT 1"); }).waitForFinished();
    DashboardRepositoryImpl repository(db);
    const auto start = std::chrono::steady_clock::now();
    QFuture<ReportTotals> f =
        repository.loadReportTotals(s.file.businessId, period, kLowStockThreshold);
    const ReportTotals totals = f.result();
    gReadSeconds.push_back(seconds(start));
    const ReportBundle bundle = buildReportBundle(totals, texts);
    benchmark::DoNotOptimize(bundle.revenue);
    sales = bundle.salesCount;
    return seconds(start);
}

// The same statements with the SQLite library alone, each row stepped over and its columns
// read, in one read transaction.
double floorRun(const Shop& s, const ReportPeriod& period, int64_t& rows) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(s.path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray business = s.file.businessId.toUtf8();
    const auto start = std::chrono::steady_clock::now();
    rows = 0;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    // The first statement's quarters give the months the lines are grouped by, as in the app.
    std::vector<ReportSalesSlot> quarters;
    QStringList statements = reportTotalsStatements(period, {});
    for (int n = 0; n < statements.size(); ++n) {
        if (n == 1) statements = reportTotalsStatements(period, reportMonthsOfQuarters(quarters));
        const QString& sql = statements[n];
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
        const int params = sqlite3_bind_parameter_count(st);
        sqlite3_bind_text(st, 1, business.constData(), int(business.size()), SQLITE_STATIC);
        if (params >= 3) {
            sqlite3_bind_int64(st, 2, period.from->toSecsSinceEpoch());
            sqlite3_bind_int64(st, 3, period.to->toSecsSinceEpoch());
        }
        if (params >= 4) sqlite3_bind_int64(st, 4, kLowStockThreshold);
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (n == 0) quarters.push_back({sqlite3_column_int64(st, 0), 0, 0});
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
    const double elapsed = seconds(start);
    sqlite3_close(db);
    return elapsed;
}

struct Figures {
    std::vector<double> app, floor;
};
Figures gMonth, gYear;

void alternate(benchmark::State& state, int days, Figures& figures) {
    const Shop& s = shop();
    const auto texts = lookupAppLocalizations(QLocale(QStringLiteral("en")));
    int i = 0;
    int64_t sales = 0, rows = 0;
    for (auto _ : state) {
        const ReportPeriod period = periodBack(s, days, i);
        if (i++ % 2 == 0) {
            figures.app.push_back(appRun(s, period, *texts, sales));
            figures.floor.push_back(floorRun(s, period, rows));
        } else {
            figures.floor.push_back(floorRun(s, period, rows));
            figures.app.push_back(appRun(s, period, *texts, sales));
        }
    }
    state.counters["sales"] = double(sales);
    state.counters["floor_rows"] = double(rows);
    state.counters["app_ms"] = median(figures.app) * 1000;
    state.counters["floor_ms"] = median(figures.floor) * 1000;
    state.counters["app_read_ms"] = median(gReadSeconds) * 1000;
    gReadSeconds.clear();
}

void BM_ReportMonthAppBesideFloor(benchmark::State& state) { alternate(state, 30, gMonth); }
BENCHMARK(BM_ReportMonthAppBesideFloor)->Iterations(7)->Unit(benchmark::kMillisecond);

void BM_ReportYearAppBesideFloor(benchmark::State& state) { alternate(state, 365, gYear); }
BENCHMARK(BM_ReportYearAppBesideFloor)->Iterations(3)->Unit(benchmark::kMillisecond);

void print(const char* name, const Figures& f) {
    if (f.app.empty()) return;
    const double app = median(f.app) * 1000, floor = median(f.floor) * 1000;
    std::printf("report %s: %.1f ms, floor (same statements, plain SQLite): %.1f ms, ratio %.2f\n",
                name, app, floor, app / floor);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench_files::announce();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print("month", gMonth);
    print("year", gYear);
    delete gShop;
    return 0;
}
