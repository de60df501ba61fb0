// The business reports on shops of 2,000, 20,000 and 200,000 sales over 1,000 days (20,000
// products, see ../perf/shop_file.h): a 30-day period first opened in a fresh process, and a
// 30-day period, a year and all time read again later in the process, each read and computed
// into the report, beside a floor that runs the app's own statements in plain SQLite over its
// own connection and steps through their rows, and does nothing more. The grouped statements the
// report ran before are timed beside them ("before": the app's path over them; "grouped": them in
// plain SQLite). App and floors alternate (in fresh processes for the first open), each turn a
// period not read before (the years overlap, as 1,000 days hold two whole ones; all time is the one
// period it is).
//
// The later reads are timed in two readings, side by side in the table:
// - "kept": as the app reads them. It keeps one database instance, and its worker thread,
//   for its whole run, opened long before its reports: here one instance for the app and one
//   for "before", opened before the turns, and one plain connection for each floor, kept
//   across the turns as well.
// - "new": each turn on a new database instance (its worker a new thread, whose memory is
//   touched for the first time) and on new plain connections.
// Medians, floors and ratios are printed in one table at the end.
//
// Run it on disk: TALLYMAR_TEST_TMPDIR=<a folder on disk>.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>

#include "../perf/bench_files.h"
#include "../perf/shop_file.h"
#include "core/database/app_database.h"
#include "core/database/schema/local_date_times.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "features/dashboard/data/repositories/dashboard_repository_impl.h"
#include "features/dashboard/data/repositories/report_totals_query.h"
#include "features/dashboard/domain/reports/report_bundle.h"
#include "l10n/app_localizations.h"
#include "support/report_grouped_statements.h"
#include "support/temp_dir.h"

namespace {

constexpr int kLowStockThreshold = 10;
const char* const kChildFlag = "--fresh-process";

struct Shop {
    TempDir dir;
    QString path;
    ShopFile file;
};
std::map<int64_t, std::unique_ptr<Shop>> gShops;

Shop& shop(int64_t sales) {
    std::unique_ptr<Shop>& made = gShops[sales];
    if (made) return *made;
    made = std::make_unique<Shop>();
    made->path = made->dir.file("shop.sqlite");
    ShopFileSize size;
    size.salesPerDay = int(std::max<int64_t>(1, sales / size.days));
    size.stockAdjustments = int(std::max<int64_t>(1, sales / 4));
    AppDatabase db(made->path, std::make_shared<PreferencesStore>(made->dir.file("p.json")));
    made->file = db.run([size](DbSession& s) { return fillShopFile(s, size); }).result();
    return *made;
}

// The i-th period of `days` days back from the shop's last day, each ending `step` days
// before the one before; all time for 0 days.
ReportPeriod periodBack(const Shop& s, int days, int i, int step) {
    if (days == 0) return {};
    const QDateTime end(s.file.lastDay.addDays(1 - step * i), QTime(0, 0));
    return {end.addSecs(-int64_t(days) * 86400), end, std::nullopt};
}

double secondsSince(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty()) return 0;
    const size_t mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

// The app's path: the totals read in one job of a database instance opened before, then the
// report. The totals are taken out of their future, as the screen takes them, not copied,
// and let go after the report, as the screen lets them go.
double appRun(AppDatabase& db, const QString& businessId, const ReportPeriod& period,
              const AppLocalizations& texts) {
    DashboardRepositoryImpl repository(std::shared_ptr<AppDatabase>(&db, [](AppDatabase*) {}));
    const auto start = std::chrono::steady_clock::now();
    ReportTotals totals =
        repository.loadReportTotals(businessId, period, kLowStockThreshold).takeResult();
    const ReportBundle bundle = buildReportBundle(std::move(totals), texts);
    benchmark::DoNotOptimize(bundle.revenue);
    return secondsSince(start);
}

// The app's path as it was: the same job over the statements of one group each.
double appBeforeRun(AppDatabase& db, const QString& businessId, const ReportPeriod& period,
                    const AppLocalizations& texts) {
    const auto start = std::chrono::steady_clock::now();
    ReportTotals totals =
        db.transaction([businessId, period](DbSession& s) {
              return queryGroupedReportTotals(s, businessId, period, kLowStockThreshold);
          }).takeResult();
    const ReportBundle bundle = buildReportBundle(std::move(totals), texts);
    benchmark::DoNotOptimize(bundle.revenue);
    return secondsSince(start);
}

// Without the check of the whole file that each opening starts beside it: an open app
// checked its file once, long before.
std::unique_ptr<AppDatabase> openInstance(const Shop& s) {
    auto db = std::make_unique<AppDatabase>(
        s.path, std::make_shared<PreferencesStore>(s.dir.file("app.json")), nullptr,
        AppDatabase::FileChecks::none);
    db->run([](DbSession& session) { return session.selectInt("SELECT 1"); }).waitForFinished();
    return db;
}

template <class Run>
double onNewInstance(const Shop& s, const ReportPeriod& period, const AppLocalizations& texts,
                     Run run) {
    return run(*openInstance(s), s.file.businessId, period, texts);
}

// Plain SQLite, set up as the app sets up its connection.
class Plain {
public:
    explicit Plain(const QString& path) {
        sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr);
        sqlite3_exec(db_, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
        // The app's connections test each page's cells as they read it in; so does the floor.
        SqliteConnection::checkCellsOfEveryPage(db_);
    }
    ~Plain() {
        for (auto& [sql, st] : prepared_) sqlite3_finalize(st);
        sqlite3_close(db_);
    }

    // Steps `sql` with the report's values bound, every column of every row read; `row`
    // sees each row.
    template <class Row>
    void run(const QString& sql, const QByteArray& business, const ReportPeriod& period, Row row,
             const QByteArray& id = {}) {
        sqlite3_stmt*& st = prepared_[sql];
        if (!st) sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr);
        const int params = sqlite3_bind_parameter_count(st);
        sqlite3_bind_text(st, 1, business.constData(), int(business.size()), SQLITE_STATIC);
        if (params >= 2 && !id.isEmpty()) {
            sqlite3_bind_text(st, 2, id.constData(), int(id.size()), SQLITE_STATIC);
        } else if (params >= 3) {
            sqlite3_bind_int64(st, 2,
                               period.from ? period.from->toSecsSinceEpoch()
                                           : std::numeric_limits<int64_t>::min());
            sqlite3_bind_int64(
                st, 3,
                period.to ? period.to->toSecsSinceEpoch() : std::numeric_limits<int64_t>::max());
        }
        if (params >= 4) sqlite3_bind_int64(st, 4, kLowStockThreshold);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_TEXT) {
                    benchmark::DoNotOptimize(sqlite3_column_text(st, c));
                } else {
                    benchmark::DoNotOptimize(sqlite3_column_int64(st, c));
                }
            }
            row(st);
        }
        sqlite3_reset(st);
    }
    void exec(const QString& sql) {
        sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    }
    void begin() { exec(QStringLiteral("BEGIN")); }
    void commit() { exec(QStringLiteral("COMMIT")); }

private:
    sqlite3* db_ = nullptr;
    std::map<QString, sqlite3_stmt*> prepared_;
};

// Which products the report of a period reads, as the app decides: each one its lines and
// movements name, looked up in the order they are first named, or the whole catalogue.
struct FloorProducts {
    std::vector<QByteArray> lookups;  // empty when the catalogue is read
    bool scan = false;
};

// Found beforehand on a connection of its own, so the floor itself runs the report's SQL and
// nothing more (no id of a line or movement is made into anything there).
FloorProducts floorProductsOf(const QString& path, const QByteArray& business,
                              const ReportPeriod& period) {
    Plain plain(path);
    const ReportStatements st = reportTotalsStatements(period);
    FloorProducts out;
    std::unordered_set<std::string> seen;
    const auto collect = [&](int column) {
        return [&, column](sqlite3_stmt* row) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
            if (!text) return;
            const std::string id(text, size_t(sqlite3_column_bytes(row, column)));
            if (seen.insert(id).second) out.lookups.push_back(QByteArray::fromStdString(id));
        };
    };
    int64_t sales = 0, salesSize = 0, catalogue = 0;
    plain.begin();
    plain.run(st.sales, business, period, [&sales](sqlite3_stmt*) { ++sales; });
    plain.run(st.salesSize, business, period,
              [&salesSize](sqlite3_stmt* row) { salesSize = sqlite3_column_int64(row, 0); });
    const ReportReadsWhole whole = reportReadsWhole(sales, salesSize);
    // Read whole, the lines of other periods' sales come too; the ids of the period's alone
    // count, so they are taken through the sales' index here.
    plain.run(st.lines, business, period, collect(1));
    plain.run(whole.movements ? st.movementsWhole : st.movements, business, period, collect(0));
    plain.run(st.catalogueSize, business, period,
              [&catalogue](sqlite3_stmt* row) { catalogue = sqlite3_column_int64(row, 0); });
    plain.commit();
    if (!out.lookups.empty() &&
        int64_t(out.lookups.size()) > catalogue / kReportRowsReadPerLookup) {
        out.lookups.clear();
        out.scan = true;
    }
    return out;
}

// The report's statements in plain SQLite in one read transaction, each stepped through, and
// nothing more: which of them run (the tables read whole or through their indexes, the
// products looked up or the catalogue read) is what the app decides for the period, the
// products found beforehand (floorProductsOf).
double floorRun(Plain& plain, const QByteArray& business, const ReportPeriod& period,
                const FloorProducts& products) {
    const auto start = std::chrono::steady_clock::now();
    const ReportStatements st = reportTotalsStatements(period);
    const auto none = [](sqlite3_stmt*) {};
    plain.exec(st.cacheSize);
    plain.begin();
    int64_t sales = 0, salesSize = 0;
    plain.run(st.sales, business, period, [&sales](sqlite3_stmt*) { ++sales; });
    plain.run(st.salesSize, business, period,
              [&salesSize](sqlite3_stmt* row) { salesSize = sqlite3_column_int64(row, 0); });
    const ReportReadsWhole whole = reportReadsWhole(sales, salesSize);
    plain.run(whole.lines ? st.paymentsWhole : st.payments, business, period, none);
    plain.run(whole.lines ? st.linesWhole : st.lines, business, period, none);
    plain.run(whole.movements ? st.movementsWhole : st.movements, business, period, none);
    if (products.scan || !products.lookups.empty())
        plain.run(st.catalogueSize, business, period, none);
    if (products.scan) {
        plain.run(st.productScan, business, period, none);
    } else {
        for (const QByteArray& id : products.lookups)
            plain.run(st.productLookup, business, period, none, id);
    }
    for (const QString* sql : {&st.staff, &st.categories, &st.expenses, &st.lowStock})
        plain.run(*sql, business, period, none);
    plain.commit();
    return secondsSince(start);
}

// The statements the report ran before, one per group, in plain SQLite.
double groupedFloorRun(Plain& plain, const QByteArray& business, const ReportPeriod& period) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<ReportSalesSlot> quarters;
    plain.begin();
    QStringList statements = groupedReportStatements(period, {});
    plain.run(statements[0], business, period, [&quarters](sqlite3_stmt* row) {
        quarters.push_back({sqlite3_column_int64(row, 0), 0, 0});
    });
    statements = groupedReportStatements(period, reportMonthsOfQuarters(quarters));
    for (int n = 1; n < statements.size(); ++n)
        plain.run(statements[n], business, period, [](sqlite3_stmt*) {});
    plain.commit();
    return secondsSince(start);
}

// Figures by name and shop size, in milliseconds: the kept reading (the fresh process's
// for the first open) and the new one.
struct Reading {
    std::vector<double> app, floor, grouped, before;
};
struct Figure {
    Reading kept, renewed;
    std::vector<double> appOpen;
};
std::map<std::pair<std::string, int64_t>, Figure> gFigures;

// The first month in a fresh process: this program again, as a child that times one run.
double childRun(const QString& mode, const Shop& s, const ReportPeriod& period, double* open) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(kChildFlag), mode, s.path, s.file.businessId,
                 QString::number(period.from->toSecsSinceEpoch()),
                 QString::number(period.to->toSecsSinceEpoch()), s.dir.file("child.json")});
    child.waitForFinished(120000);
    const QStringList out = QString::fromUtf8(child.readAllStandardOutput()).split(u' ');
    if (out.size() < 2) return -1;
    if (open) *open = out[1].toDouble();
    return out[0].toDouble();
}

int childMain(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    const QString mode = a[2], path = a[3], business = a[4];
    ReportPeriod period{QDateTime::fromSecsSinceEpoch(a[5].toLongLong()),
                        QDateTime::fromSecsSinceEpoch(a[6].toLongLong()), std::nullopt};
    const auto opened = std::chrono::steady_clock::now();
    double seconds = 0;
    if (mode != QLatin1String("floor")) {
        const auto texts = lookupAppLocalizations(QLocale(QStringLiteral("en")));
        // Open as the app is open by the time its reports are: the file read, the schema seen.
        AppDatabase db(path, std::make_shared<PreferencesStore>(a[7]));
        db.run([](DbSession& session) { return session.selectInt("SELECT 1"); }).waitForFinished();
        seconds = mode == QLatin1String("app") ? appRun(db, business, period, *texts)
                                               : appBeforeRun(db, business, period, *texts);
    } else {
        const FloorProducts products = floorProductsOf(path, business.toUtf8(), period);
        Plain plain(path);
        seconds = floorRun(plain, business.toUtf8(), period, products);
    }
    std::printf("%.3f %.3f\n", seconds * 1000, secondsSince(opened) * 1000);
    return 0;
}

const int64_t kSizes[] = {2000, 20000, 200000};

void BM_ReportMonthFirstInAFreshProcess(benchmark::State& state) {
    const Shop& s = shop(state.range(0));
    Figure& f = gFigures[{"month, first open in a fresh process", state.range(0)}];
    const ReportPeriod period = periodBack(s, 30, 0, 30);
    int i = 0;
    for (auto _ : state) {
        double open = 0, unused = 0;
        const auto app = [&] {
            f.kept.app.push_back(childRun(QStringLiteral("app"), s, period, &open));
        };
        const auto floor = [&] {
            f.kept.floor.push_back(childRun(QStringLiteral("floor"), s, period, &unused));
        };
        const auto before = [&] {
            f.kept.before.push_back(childRun(QStringLiteral("before"), s, period, &unused));
        };
        const int turn = i++ % 3;
        if (turn == 0) app(), floor(), before();
        if (turn == 1) floor(), before(), app();
        if (turn == 2) before(), app(), floor();
        f.appOpen.push_back(open);
    }
    state.counters["app_ms"] = median(f.kept.app);
    state.counters["floor_ms"] = median(f.kept.floor);
}

// Later reads: the app, its floor, the app as it was and the grouped floor, each on the
// instance or connection it keeps and on a new one, in turns, each turn a period not read
// before, back from the shop's last day as far as its 1,000 days go.
void later(benchmark::State& state, const char* name, int days) {
    const Shop& s = shop(state.range(0));
    Figure& f = gFigures[{name, state.range(0)}];
    const auto texts = lookupAppLocalizations(QLocale(QStringLiteral("en")));
    const QByteArray business = s.file.businessId.toUtf8();
    const int turns = int(state.max_iterations);
    const int step = days == 0 ? 0 : std::min(days, (1000 - days) / std::max(1, turns - 1));
    const std::unique_ptr<AppDatabase> appDb = openInstance(s), beforeDb = openInstance(s);
    Plain floorPlain(s.path), groupedPlain(s.path);
    int i = 0;
    for (auto _ : state) {
        const ReportPeriod period = periodBack(s, days, i, step);
        const FloorProducts products = floorProductsOf(s.path, business, period);
        const std::vector<std::function<void()>> runs = {
            [&] { f.kept.app.push_back(appRun(*appDb, s.file.businessId, period, *texts) * 1000); },
            [&] {
                f.kept.floor.push_back(floorRun(floorPlain, business, period, products) * 1000);
            },
            [&] {
                f.kept.grouped.push_back(groupedFloorRun(groupedPlain, business, period) * 1000);
            },
            [&] {
                f.kept.before.push_back(appBeforeRun(*beforeDb, s.file.businessId, period, *texts) *
                                        1000);
            },
            [&] { f.renewed.app.push_back(onNewInstance(s, period, *texts, appRun) * 1000); },
            [&] {
                Plain plain(s.path);
                f.renewed.floor.push_back(floorRun(plain, business, period, products) * 1000);
            },
            [&] {
                Plain plain(s.path);
                f.renewed.grouped.push_back(groupedFloorRun(plain, business, period) * 1000);
            },
            [&] {
                f.renewed.before.push_back(onNewInstance(s, period, *texts, appBeforeRun) * 1000);
            },
        };
        // Each turn starts one run later, so none always runs first or after the same one.
        for (size_t n = 0; n < runs.size(); ++n) runs[(n + size_t(i)) % runs.size()]();
        ++i;
    }
    state.counters["app_ms"] = median(f.kept.app);
    state.counters["floor_ms"] = median(f.kept.floor);
    state.counters["new_app_ms"] = median(f.renewed.app);
    state.counters["new_floor_ms"] = median(f.renewed.floor);
}

void BM_ReportMonth(benchmark::State& state) { later(state, "month", 30); }
void BM_ReportYear(benchmark::State& state) { later(state, "year", 365); }
void BM_ReportAllTime(benchmark::State& state) { later(state, "all time", 0); }

void sizes(benchmark::internal::Benchmark* b) {
    for (int64_t sales : kSizes) b->Arg(sales);
}
BENCHMARK(BM_ReportMonthFirstInAFreshProcess)
    ->Apply(sizes)
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportMonth)->Apply(sizes)->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportYear)->Apply(sizes)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportAllTime)->Apply(sizes)->Iterations(5)->Unit(benchmark::kMillisecond);

// App, floor, ratio, before and grouped of one reading, blank where it has none.
void printReading(const Reading& r) {
    if (r.app.empty()) {
        std::printf(" %8s %8s %6s %8s %8s", "", "", "", "", "");
        return;
    }
    const double app = median(r.app), floor = median(r.floor);
    std::printf(" %8.1f %8.1f %5.2fx %8.1f", app, floor, floor > 0 ? app / floor : 0,
                median(r.before));
    if (r.grouped.empty()) {
        std::printf(" %8s", "");
    } else {
        std::printf(" %8.1f", median(r.grouped));
    }
}

void printTable() {
    std::printf("\n%-38s %7s | %-42s | %-42s |\n", "report (median ms)", "", "kept", "new");
    std::printf("%-38s %7s |", "", "sales");
    for (int reading = 0; reading < 2; ++reading) {
        std::printf(" %8s %8s %6s %8s %8s |", "app", "floor", "ratio", "before", "grouped");
    }
    std::printf(" %7s\n", "process");
    for (const auto& [key, f] : gFigures) {
        if (f.kept.app.empty()) continue;
        std::printf("%-38s %7lld |", key.first.c_str(), static_cast<long long>(key.second));
        printReading(f.kept);
        std::printf(" |");
        printReading(f.renewed);
        std::printf(" |");
        if (!f.appOpen.empty()) std::printf(" %7.1f", median(f.appOpen));
        std::printf("\n");
    }
    std::printf(
        "kept: the later reads on the instance and connections kept across the turns (the first "
        "open: in its fresh process); new: on a new instance and new connections each turn; "
        "floor: the app's statements in plain SQLite, stepped through; before: the app's path "
        "over the statements of one group each it ran before; grouped: those statements in "
        "plain SQLite; process: the fresh process's time from before the database's opening\n");
}

}  // namespace

int main(int argc, char** argv) {
    // As the app's process starts; the children take it from here.
    local_date_times::pinLocalZoneToSystemFile();
    if (argc > 1 && std::string(argv[1]) == kChildFlag) return childMain(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench_files::announce();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    gShops.clear();
    return 0;
}
