// How long the worker takes for the jobs screens wait on: a batch of typed inserts in one
// transaction, a single small job round trip, and a watched query's re-run after a write.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include "../perf/bench_files.h"
#include "core/database/app_database.h"
#include "core/database/schema/companions/products_companion.h"
#include "support/temp_dir.h"

namespace {
// Builds a row from i alone. Price and time are fixed, so rows differ only by name and no clock is
// read inside a timed loop.
ProductsCompanion product(int i) {
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1714572189);
    return ProductsCompanion::insert({.businessId = "b1",
                                      .name = QString("Item %1").arg(i),
                                      .price = 1.5,
                                      .createdAt = now,
                                      .updatedAt = now},
                                     {});
}

// The table is not emptied between iterations, so each batch goes into a larger one: ten batches
// of 1,000 leave 10,000 more rows.
void BM_InsertBatchInOneTransaction(benchmark::State& state) {
    TempDir dir;
    AppDatabase db(dir.file("bench.sqlite"),
                   std::make_shared<PreferencesStore>(dir.file("p.json")));
    // An empty job has to come back first, so start-up work done ahead of it stays out of the
    // timing.
    db.run([](DbSession&) {}).waitForFinished();
    const int batch = int(state.range(0));
    for (auto _ : state) {
        db.transaction([batch](DbSession& s) {
              for (int i = 0; i < batch; ++i) s.insert(product(i));
          }).waitForFinished();
    }
    // Counts rows, not transactions: 50 iterations of 100 report 5,000 items.
    state.SetItemsProcessed(state.iterations() * batch);
}
// The inserts run off the main thread, which only waits, so the CPU time of the whole process is
// measured.
BENCHMARK(BM_InsertBatchInOneTransaction)
    ->MeasureProcessCPUTime()
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);

void BM_SmallJobRoundTrip(benchmark::State& state) {
    TempDir dir;
    AppDatabase db(dir.file("bench.sqlite"),
                   std::make_shared<PreferencesStore>(dir.file("p.json")));
    db.run([](DbSession&) {}).waitForFinished();
    for (auto _ : state) {
        auto f = db.run([](DbSession& s) { return s.selectInt("SELECT COUNT(*) FROM products"); });
        // result() blocks until the job is done, which puts both directions of the hand-over
        // inside the iteration.
        benchmark::DoNotOptimize(f.result());
    }
}
BENCHMARK(BM_SmallJobRoundTrip)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

// A write, then the watched query's new value on the main thread. The wait is on the
// emission itself (an event loop the emission ends), not a poll that sleeps between looks.
void BM_WatchedQueryReRunAfterWrite(benchmark::State& state) {
    TempDir dir;
    AppDatabase db(dir.file("bench.sqlite"),
                   std::make_shared<PreferencesStore>(dir.file("p.json")));
    // The callback refers to emissions and waiting. Both are declared before sub, so the
    // subscription is destroyed first.
    int64_t emissions = 0;
    QEventLoop* waiting = nullptr;
    StreamSubscription sub = db.watch({"products"}, [](DbSession& s) {
                                   return s.selectInt("SELECT COUNT(*) FROM products");
                               }).listen([&](const int64_t&) {
        ++emissions;
        if (waiting) waiting->quit();
    });
    // Looks at the count before waiting, because an emission already counted would not end a new
    // loop. False means ten seconds passed without one.
    const auto cameAfter = [&](int64_t before) {
        if (emissions > before) return true;
        QEventLoop loop;
        waiting = &loop;
        // The loop is the timer's context, so a timeout still pending is dropped with it.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        // Cleared before loop goes out of scope; a later emission would otherwise call quit() on a
        // destroyed object.
        waiting = nullptr;
        return emissions > before;
    };
    // Uses up the query's first emission, which would otherwise pass for the answer to the first
    // write.
    if (!cameAfter(0)) {
        state.SkipWithError("the watched query never ran");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        // Taken before the write, so an emission that arrives before the wait begins still counts.
        const int64_t before = emissions;
        db.run([i](DbSession& s) { s.insert(product(i)); }).waitForFinished();
        if (!cameAfter(before)) {
            state.SkipWithError("the watched query did not run again");
            break;
        }
        ++i;
    }
}
BENCHMARK(BM_WatchedQueryReRunAfterWrite)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench_files::announce();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
