// What a push pass costs on the worker: reading a business's pending rows (with their
// hand-out records), marking them synced, and what the edit guard adds to a plain update.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>

#include "../perf/bench_files.h"
#include "core/database/app_database.h"
#include "core/database/schema/companions/products_companion.h"
#include "support/temp_dir.h"

namespace {

// Writes ids p0 to p(count - 1) in one transaction and waits for it, so the rows are in place
// before a caller starts timing.
void fillProducts(AppDatabase& db, int count) {
    db.transaction([count](DbSession& s) {
          const QDateTime now = QDateTime::fromSecsSinceEpoch(1714572189);
          for (int i = 0; i < count; ++i) {
              ProductsCompanion::InsertFields extra;
              extra.id = QString("p%1").arg(i);
              s.insert(ProductsCompanion::insert({.businessId = "b1",
                                                  .name = QString("Item %1").arg(i),
                                                  .price = 1.5,
                                                  .createdAt = now,
                                                  .updatedAt = now},
                                                 extra));
          }
      }).waitForFinished();
}

// Must build ids exactly as fillProducts does, or the marking would miss rows: 3 gives p0, p1, p2.
QStringList ids(int count) {
    QStringList out;
    for (int i = 0; i < count; ++i) out << QString("p%1").arg(i);
    return out;
}

void BM_ReadPendingRowsAndMarkThemSynced(benchmark::State& state) {
    // Declared before the database so that it is destroyed after it, once the file is no longer in
    // use.
    TempDir dir;
    AppDatabase db(dir.file("bench.sqlite"),
                   std::make_shared<PreferencesStore>(dir.file("p.json")));
    const int count = int(state.range(0));
    fillProducts(db, count);
    const QStringList all = ids(count);
    for (auto _ : state) {
        auto rows = db.pendingSyncRowsForBusiness("b1").result();
        benchmark::DoNotOptimize(rows.size());
        db.markRowsSyncStatus(all, SyncStatus::synced, "products").waitForFinished();
        // The reset is kept off the clock; without it, later rounds would start from rows already
        // marked synced.
        state.PauseTiming();
        db.markBusinessTreePending("b1").waitForFinished();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ReadPendingRowsAndMarkThemSynced)
    ->MeasureProcessCPUTime()
    ->Arg(500)
    ->Unit(benchmark::kMillisecond);

// The same batch of product updates before and after the first pending read installed
// the edit guard's triggers on the connection.
void BM_UpdateBatch(benchmark::State& state) {
    TempDir dir;
    AppDatabase db(dir.file("bench.sqlite"),
                   std::make_shared<PreferencesStore>(dir.file("p.json")));
    const int count = 1000;
    fillProducts(db, count);
    // Only argument 1 makes this read, and before the timed loop, so its own cost is not counted.
    // Each run opens a new database, so argument 0 does not inherit triggers from another run.
    if (state.range(0) == 1) db.pendingSyncRowsForBusiness("b1").waitForFinished();
    int64_t round = 0;
    for (auto _ : state) {
        // A new value each round (1, 2, 3) keeps an update from writing what the previous round
        // stored.
        ++round;
        db.transaction([round](DbSession& s) {
              // With no WHERE clause this touches all 1,000 products, which matches the item count
              // reported below.
              s.execute("UPDATE products SET stock_qty = ?", {round});
          }).waitForFinished();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
// Process CPU time covers every thread, so work done while this one blocks on the future still
// counts.
BENCHMARK(BM_UpdateBatch)->MeasureProcessCPUTime()->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Takes the benchmark flags out of argv, so it has to come before the run.
    benchmark::Initialize(&argc, argv);
    bench_files::announce();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
