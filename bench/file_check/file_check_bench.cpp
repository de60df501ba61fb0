// What the check of a whole file at open costs the first screen: the open of a shop's file
// until the PIN login's reads are back, without the check (as the open was before it) and
// with it, at 2,000, 20,000 and 200,000 sales, side by side in one run:
//   BM_OpenToFirstScreen/<sales>/0   no check
//   BM_OpenToFirstScreen/<sales>/1   the background check started by the open
// With the check, the counters say how long the check itself ran (check_ms: SQLite's quick
// check of every page, on its own connection and thread) and when the first write could
// commit (first_write_ms, from the open's start: commits wait for the check's end). Each
// file is generated once per run in a temporary folder (TempDir: the RAM disk when there is
// one, so the figures are those of a warm cache; TALLYMAR_TEST_TMPDIR=/tmp puts them on
// disk). Generating the 200,000-sale file takes most of the run (about a minute);
// TALLYMAR_BENCH_QUICK=1 leaves it out.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <map>
#include <memory>

#include "../perf/shop_file.h"
#include "core/database/app_database.h"
#include "support/temp_dir.h"
#include "support/test_clock.h"

namespace {

struct Shop {
    TempDir dir;
    QString path;
    QString businessId;
};

std::map<int, std::unique_ptr<Shop>>& shops() {
    static std::map<int, std::unique_ptr<Shop>> made;
    return made;
}

// The shop of that many sales, generated on first use: 1,000 days of sales, a product for
// every ten sales (at most 20,000).
Shop& shopOf(int sales) {
    auto& made = shops()[sales];
    if (made) return *made;
    made = std::make_unique<Shop>();
    made->path = made->dir.file("tallymar.db.sqlite");
    ShopFileSize size;
    size.salesPerDay = sales / size.days;
    size.products = std::min(20000, sales / 10);
    size.stockAdjustments = sales / 4;
    AppDatabase db(made->path, std::make_shared<PreferencesStore>(made->dir.file("p.json")),
                   nullptr, AppDatabase::FileChecks::none);
    made->businessId =
        db.run([size](DbSession& s) { return fillShopFile(s, size).businessId; }).result();
    db.close();
    return *made;
}

void BM_OpenToFirstScreen(benchmark::State& state) {
    const int sales = int(state.range(0));
    const bool checked = state.range(1) != 0;
    if (sales >= 200000 && qEnvironmentVariableIsSet("TALLYMAR_BENCH_QUICK")) {
        state.SkipWithError("left out: TALLYMAR_BENCH_QUICK is set");
        return;
    }
    Shop& shop = shopOf(sales);
    auto preferences = std::make_shared<PreferencesStore>(shop.dir.file("p.json"));
    const auto checks =
        checked ? AppDatabase::FileChecks::background : AppDatabase::FileChecks::none;
    double checkMs = 0;
    double firstWriteMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto db = std::make_unique<AppDatabase>(shop.path, preferences,
                                                std::make_shared<TestClock>(), checks);
        // What the PIN login reads: the businesses, and the staff of the one chosen.
        const QString business = shop.businessId;
        const int64_t rows = db->run([business](DbSession& s) {
                                   return int64_t(s.select("SELECT * FROM businesses").size() +
                                                  s.select("SELECT * FROM staff_users WHERE "
                                                           "business_id = ?",
                                                           {business})
                                                      .size());
                               }).result();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(rows);
        if (checked) {
            QElapsedTimer check;
            check.start();
            if (!db->waitForFileCheck()) state.SkipWithError("the shop's file failed its check");
            // A write that commits: it waited for the check's read lock to go.
            db->transaction([](DbSession& s) {
                  s.execute("PRAGMA user_version = " + QString::number(AppDatabase::schemaVersion));
              }).waitForFinished();
            firstWriteMs += double(timer.nsecsElapsed()) / 1e6;
            checkMs += double(check.nsecsElapsed()) / 1e6;
        }
        db.reset();
    }
    state.counters["file_mb"] = double(QFileInfo(shop.path).size()) / (1024.0 * 1024.0);
    if (checked && state.iterations() > 0) {
        state.counters["check_ms"] = checkMs / double(state.iterations());
        state.counters["first_write_ms"] = firstWriteMs / double(state.iterations());
    }
}
BENCHMARK(BM_OpenToFirstScreen)
    ->ArgNames({"sales", "checked"})
    ->ArgsProduct({{2000, 20000, 200000}, {0, 1}})
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shops().clear();
    return 0;
}
