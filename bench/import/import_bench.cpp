// The product import on a database file in the benchmarks' folder (bench_files.h: the RAM
// disk unless TALLYMAR_TEST_TMPDIR puts it on disk), into a shop that holds 20,000 products
// already, with the products' live list watched as the Products screen watches it while its
// import runs:
// - 1,000 and 10,000 new products with their opening stock, timed in turns with a floor of
//   the same statements in one transaction on the same kind of shop (ratio). Goal: 10,000
//   rows under 5 s and within 3x the floor. `deliveries` counts the list's deliveries in
//   one import.
// - The wait of a sale placed while a 10,000-row import runs, with and without a second
//   process writing to the same disk, beside the sale alone on the same disk. Goal: a sale
//   waits under 150 ms, also on a busy disk.
// - The memory of an import of a file at the size limit (64 MiB, read from its file as the
//   Products screen reads it), of which `written` rows are new products and the rest rows the
//   import skips (an unreadable price), beside a floor: the same file read and its lines
//   counted. Goal: the process's peak under 300 MB, and what it holds afterwards back near
//   what it held before.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QTemporaryDir>
#include <QThreadPool>
#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

#include "../perf/bench_files.h"
#include "../perf/bench_waits.h"
#include "../perf/busy_disk.h"
#include "../perf/paired_timing.h"
#include "core/async/run_aside.h"
#include "core/database/app_database.h"
#include "core/utils/id_generator.h"
#include "features/categories/data/repositories/category_repository_impl.h"
#include "features/products/data/repositories/product_repository_impl.h"
#include "features/products/domain/csv/product_csv_file.h"
#include "features/products/domain/csv/product_csv_import.h"
#include "features/sales/data/repositories/sales_repository_impl.h"
#include "support/database_fixture.h"

namespace {

const QString kBusiness = QStringLiteral("b1");
// Each figure is the median of this many runs; a shared machine slows some of them.
constexpr int kSamples = 5;

template <class T>
T settle(QFuture<T> f) {
    if (!f.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(f);
        if (!f.isFinished()) loop.exec();
    }
    if constexpr (!std::is_void_v<T>) return f.result();
}

// The products a shop holds before the import.
constexpr int kShopProducts = 20000;

// A fresh database file with its schema and a shop of kShopProducts products, in a folder
// of its own.
struct FreshDatabase {
    QTemporaryDir dir{bench_files::folder() + QStringLiteral("/import-bench-XXXXXX")};
    std::shared_ptr<PreferencesStore> preferences =
        std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));
    std::shared_ptr<AppDatabase> db =
        std::make_shared<AppDatabase>(dir.filePath(QStringLiteral("bench.sqlite")), preferences);

    FreshDatabase() {
        db->transaction([](DbSession& s) {
              s.execute(QStringLiteral("INSERT INTO businesses (id, name, created_at) VALUES "
                                       "(?, 'Shop', 1700000000)"),
                        {kBusiness});
              s.execute(QStringLiteral("INSERT INTO categories (id, business_id, name, "
                                       "icon_name, created_at) VALUES ('general', ?, "
                                       "'General', 'restaurant', 1700000000)"),
                        {kBusiness});
              s.execute(QStringLiteral(
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < ?) INSERT INTO products (id, business_id, name, price, "
                            "cost_price, stock_qty, barcode, category_id, created_at, "
                            "updated_at, sync_status) SELECT lower(hex(randomblob(16))), ?, "
                            "'Stocked ' || i, 100 + i % 900, 60, 1 + i % 40, 5000000000000 + i, "
                            "'general', 1700000000, 1700000000, 'synced' FROM n"),
                        {int64_t(kShopProducts), kBusiness});
          }).waitForFinished();
    }

    ProductCsvImportServices services() {
        return {std::make_shared<ProductRepositoryImpl>(db),
                std::make_shared<CategoryRepositoryImpl>(db),
                {},
                std::make_shared<ProductCsvImportActivity>()};
    }
};

// What the import writes per row (the product with its stock, the journal row of its
// opening stock) as plain statements in one transaction.
void writeFloorRows(AppDatabase& db, int rows) {
    db.transaction([rows](DbSession& s) {
          for (int i = 0; i < rows; ++i) {
              const QString id = generateUuid();
              s.execute(QStringLiteral("INSERT INTO products (id, business_id, name, description, "
                                       "price, cost_price, stock_qty, barcode, category_id, "
                                       "is_available, is_service, tracks_stock, created_at, "
                                       "updated_at, sync_status) VALUES (?, ?, ?, 'A plain "
                                       "description', ?, 75, ?, ?, 'general', 1, 0, 1, 1700000000, "
                                       "1700000000, 'pending')"),
                        {id, kBusiness, QStringLiteral("Product %1").arg(i),
                         int64_t(100 * (1 + i % 500) + 25), int64_t(1 + i % 40),
                         QString::number(4000000000000LL + i)});
              s.execute(QStringLiteral("INSERT INTO stock_adjustments (id, business_id, "
                                       "product_id, quantity_delta, reason_code, note, "
                                       "created_at, sync_status) VALUES (?, ?, ?, ?, "
                                       "'initial_stock', 'CSV import', 1700000000, "
                                       "'pending')"),
                        {generateUuid(), kBusiness, id, int64_t(1 + i % 40)});
          }
      }).waitForFinished();
}

// The import and its floor in turns (paired_timing.h), each on a shop of its own made before
// the turn. With `list` the app's import runs with the products' list watched, as from the
// Products screen, which reads the whole catalogue again on each announcement; without, the
// import alone.
void BM_ProductImport(benchmark::State& state) {
    const int rows = int(state.range(0));
    const bool watchesList = state.range(1) != 0;
    const QByteArray file = productImportFile(rows, "Product", 4000000000000LL);
    std::optional<FreshDatabase> app, floor;
    std::optional<ProductRepositoryImpl> watched;
    StreamSubscription list;
    int deliveries = 0;
    std::vector<double> deliveriesPerImport;
    // The deliveries of the last import, once those its last commit announced are in.
    const auto countDeliveries = [&] {
        if (!app || !watchesList) return;
        ::settle(*app->db);
        deliveriesPerImport.push_back(deliveries);
    };
    paired_timing::run(
        state,
        [&](int) {
            const ProductCsvImportResult r =
                settle(ProductCsvImport::start(file, kBusiness, {}, app->services()));
            if (r.counts.created != rows) state.SkipWithError("not every row was created");
        },
        [&](int) { writeFloorRows(*floor->db, rows); },
        [&](int) {
            countDeliveries();
            list = {};
            watched.reset();
            app.reset();
            floor.reset();
            app.emplace();
            floor.emplace();
            if (!watchesList) return;
            watched.emplace(app->db);
            list = watched->watchByBusiness(kBusiness).listen(
                [&deliveries](const ProductList&) { ++deliveries; });
            // The list as the screen first shows it, out of the count.
            while (deliveries == 0) settle(app->db->run([](DbSession&) {}));
            deliveries = 0;
        });
    countDeliveries();
    list = {};
    state.counters["rows"] = double(rows);
    if (watchesList) state.counters["deliveries"] = paired_timing::medianOf(deliveriesPerImport);
}
BENCHMARK(BM_ProductImport)
    ->ArgNames({"rows", "list"})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({10000, 0})
    ->Iterations(kSamples)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Sales placed one after another while a 10,000-row import runs: the median, the longest and
// the mean time from placing a sale to its commit; beside them the same without an import,
// whose wait is the sale's own (the floor). The products' live list is watched all along, as
// the Products screen does, so what the import announces has it read again. With
// `busy disk` a second process writes to the same disk meanwhile. Each figure is the median of
// the runs' figures.
void BM_SaleWaitDuringImport(benchmark::State& state) {
    const QByteArray file = productImportFile(10000, "Product", 4000000000000LL);
    for (auto _ : state) {
        FreshDatabase fresh;
        std::optional<BusyDisk> busy;
        if (state.range(1)) busy.emplace(fresh.dir.path());
        ProductRepositoryImpl watched(fresh.db);
        size_t listed = 0;
        int deliveries = 0;
        StreamSubscription list = watched.watchByBusiness(kBusiness).listen(
            [&listed, &deliveries](const ProductList& products) {
                listed = products.size();
                ++deliveries;
            });
        const QString product = generateUuid();
        fresh.db
            ->run([product](DbSession& s) {
                s.execute(QStringLiteral("INSERT INTO products (id, business_id, name, price, "
                                         "stock_qty, created_at, updated_at) VALUES (?, ?, "
                                         "'Cola', 250, 1000000, 1700000000, 1700000000)"),
                          {product, kBusiness});
            })
            .waitForFinished();
        SalesRepositoryImpl sales(*fresh.db, false);
        const auto sell = [&] {
            return sales.completeSale({.businessId = kBusiness,
                                       .lines = {{product, QStringLiteral("Cola"), 2.5, 1}},
                                       .payments = {{QStringLiteral("Cash"), 2.5}}});
        };
        settle(sell());  // the device's numbering, before timing
        QFuture<ProductCsvImportResult> importing =
            state.range(0) ? ProductCsvImport::start(file, kBusiness, {}, fresh.services())
                           : QtFuture::makeReadyFuture(ProductCsvImportResult{});
        std::vector<qint64> waits;
        // Without an import: as many sales as an import lasts, the floor of the wait.
        const auto going = [&] {
            return state.range(0) ? !importing.isFinished() : waits.size() < 40;
        };
        while (going()) {
            QElapsedTimer waited;
            waited.start();
            settle(sell());
            waits.push_back(waited.nsecsElapsed());
        }
        settle(importing);
        std::sort(waits.begin(), waits.end());
        const double count = double(waits.size());
        const double total = double(std::accumulate(waits.begin(), waits.end(), qint64(0)));
        state.counters["median_wait_ms"] =
            waits.empty() ? 0 : double(waits[waits.size() / 2]) / 1e6;
        state.counters["longest_wait_ms"] = waits.empty() ? 0 : double(waits.back()) / 1e6;
        state.counters["mean_wait_ms"] = waits.empty() ? 0 : total / count / 1e6;
        state.counters["sales"] = count;
        state.counters["listed"] = double(listed);
        // The list's deliveries in the run: each sale's stock change is announced too, so
        // here they count the sales as well (BM_ProductImport counts the import's alone).
        state.counters["deliveries"] = deliveries;
    }
}
BENCHMARK(BM_SaleWaitDuringImport)
    ->ArgNames({"importing", "busy_disk"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(1)
    ->Repetitions(kSamples)
    ->DisplayAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The process's resident memory now and at its peak since the last resetPeakMemory(), in MB,
// as the kernel counts them.
struct ResidentMemory {
    double now = 0;
    double peak = 0;
};

ResidentMemory residentMemory() {
    QFile status(QStringLiteral("/proc/self/status"));
    ResidentMemory m;
    if (!status.open(QIODevice::ReadOnly)) return m;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const auto kib = [&line] { return line.simplified().split(' ').value(1).toDouble(); };
        if (line.startsWith("VmRSS:")) m.now = kib() / 1024;
        if (line.startsWith("VmHWM:")) m.peak = kib() / 1024;
    }
    return m;
}

// The peak starts again from the memory held now; false where the kernel does not allow it.
bool resetPeakMemory() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

void BM_ImportMemoryAtTheSizeLimit(benchmark::State& state) {
    const int written = int(state.range(0));
    FreshDatabase shop;
    const QString path = shop.dir.filePath(QStringLiteral("at-the-limit.csv"));
    qint64 fileSize = 0;
    {
        QByteArray file = productImportFile(written, "Product", 4000000000000LL);
        const qint64 limit = kMaxProductCsvFileBytes - 64 * 1024;
        for (qint64 i = 0; file.size() < limit; ++i) {
            file += ",Skipped " + QByteArray::number(i) +
                    ",A plain description of the kind a catalogue carries,n/a,0.75,false," +
                    QByteArray::number(5000000000000LL + i) + ",SKU-" + QByteArray::number(i) +
                    ",General,5,Yes\n";
        }
        file.truncate(file.lastIndexOf('\n', limit) + 1);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size()) {
            state.SkipWithError("the file could not be written");
            return;
        }
        fileSize = file.size();
    }
    // Lets the pool's threads and SQLite's caches come up before the figures start.
    settle(ProductCsvImport::start(productImportFile(10, "Warm", 3000000000000LL), kBusiness, {},
                                   shop.services()));
    for (auto _ : state) {
        if (!resetPeakMemory()) {
            state.SkipWithError("the kernel keeps no resettable peak (/proc/self/clear_refs)");
            return;
        }
        const ResidentMemory before = residentMemory();
        {
            QFuture<QByteArray> reading = runAside(*QThreadPool::globalInstance(),
                                                   [path] { return readProductCsvFile(path); });
            const ProductCsvImportResult r =
                settle(ProductCsvImport::start(std::move(reading), kBusiness, {}, shop.services()));
            if (r.counts.created != written) state.SkipWithError("not every row was created");
        }
        ::settle(*shop.db);
        const ResidentMemory after = residentMemory();
        // The floor: the same file read as the import reads it, and its lines counted.
        resetPeakMemory();
        const ResidentMemory floorBefore = residentMemory();
        qint64 lines = 0;
        {
            QFuture<QByteArray> reading = runAside(*QThreadPool::globalInstance(),
                                                   [path] { return readProductCsvFile(path); });
            lines = settle(reading).count('\n');
        }
        const ResidentMemory floorAfter = residentMemory();
        benchmark::DoNotOptimize(lines);
        state.counters["file_mb"] = double(fileSize) / (1024 * 1024);
        state.counters["before_mb"] = before.now;
        state.counters["peak_mb"] = after.peak;
        state.counters["after_mb"] = after.now;
        state.counters["floor_before_mb"] = floorBefore.now;
        state.counters["floor_peak_mb"] = floorAfter.peak;
        state.counters["floor_after_mb"] = floorAfter.now;
    }
}
BENCHMARK(BM_ImportMemoryAtTheSizeLimit)
    ->ArgNames({"written"})
    ->Args({0})
    ->Args({10000})
    ->Iterations(1)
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
