// The Products screen while a 10,000-row import runs, on a database file in the benchmarks'
// folder (bench_files.h: the RAM disk unless TALLYMAR_TEST_TMPDIR puts it on disk), over a shop
// of 2,000 or 20,000 products: the longest time the UI thread went without handling its
// events (a timer that asks every 5 ms notes the longest gap), with the screen shown and its
// grid following every part of the import that commits; beside it the floor, the same import
// with the products' live list followed by a plain listener and no screen. With `busy disk` a
// second process writes to the same disk meanwhile. Goal: no stall over 100 ms.
// Each figure is the median of five imports, the screen's and the floor's in turns.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

#include "../perf/bench_files.h"
#include "../perf/bench_waits.h"
#include "../perf/busy_disk.h"
#include "../perf/paired_timing.h"
#include "../perf/stall_meter.h"
#include "core/config/app_config.h"
#include "core/database/app_database.h"
#include "core/database/schema/local_date_times.h"
#include "core/providers/app_config_provider.h"
#include "core/providers/database_provider.h"
#include "core/providers/preferences_store_provider.h"
#include "core/storage/preferences_store.h"
#include "core/utils/id_generator.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/categories/data/repositories/category_repository_impl.h"
#include "features/products/data/repositories/product_repository_impl.h"
#include "features/products/domain/csv/product_csv_import.h"
#include "features/products/presentation/product_list_grid.h"
#include "features/products/presentation/products_list_screen.h"
#include "shared/ui_motion.h"

namespace {

const QString kBusiness = QStringLiteral("b1");
constexpr int kImported = 10000;

// A shop of `products` products in a folder of its own, with the container a screen reads.
struct Shop {
    QTemporaryDir dir{bench_files::folder() + QStringLiteral("/products-screen-XXXXXX")};
    std::shared_ptr<PreferencesStore> prefs =
        std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));
    std::shared_ptr<AppDatabase> db =
        std::make_shared<AppDatabase>(dir.filePath(QStringLiteral("shop.sqlite")), prefs);

    explicit Shop(int products) {
        db->run([products](DbSession& s) {
              s.transaction([&] {
                  s.execute(QStringLiteral("INSERT INTO businesses (id, name, created_at) VALUES "
                                           "(?, 'Shop', 1700000000)"),
                            {kBusiness});
                  s.execute(QStringLiteral("INSERT INTO categories (id, business_id, name, "
                                           "icon_name, created_at) VALUES ('general', ?, "
                                           "'General', 'restaurant', 1700000000)"),
                            {kBusiness});
                  for (int i = 0; i < products; ++i) {
                      s.execute(QStringLiteral("INSERT INTO products (id, business_id, name, "
                                               "price, stock_qty, sku, barcode, category_id, "
                                               "created_at, updated_at) VALUES (?, ?, ?, ?, 50, "
                                               "?, ?, 'general', 1700000000, 1700000000)"),
                                {generateUuid(), kBusiness, QStringLiteral("Shelf item %1").arg(i),
                                 int64_t(100 + i % 900),
                                 QStringLiteral("SKU-%1").arg(i, 6, 10, QLatin1Char('0')),
                                 QString::number(4000000000000LL + i)});
                  }
              });
          }).waitForFinished();
    }

    std::vector<ProviderOverride> overrides() {
        auto shared = db;
        auto keptPrefs = prefs;
        return {
            preferencesStoreProvider.overrideWithValue(prefs),
            appConfigProvider.overrideWithValue(AppConfig::retail()),
            databaseProvider.overrideWith([shared](Ref&) { return shared; }),
            authSessionProvider.overrideWith(
                [keptPrefs] { return std::make_unique<AuthSessionNotifier>(nullptr, keptPrefs); }),
        };
    }

    ProductCsvImportServices services() {
        return {std::make_shared<ProductRepositoryImpl>(db),
                std::make_shared<CategoryRepositoryImpl>(db),
                {},
                std::make_shared<ProductCsvImportActivity>()};
    }
};

// One import into a new shop of `before` products, with the Products screen shown or, for
// the floor, the live list followed by a plain listener: the longest stall, in ms; -1 when
// the products never showed whole.
double longestStall(int before, bool screenShown, bool busyDisk, const QByteArray& file) {
    Shop shop(before);
    ProviderContainer container(shop.overrides());
    std::unique_ptr<ProductsListScreen> screen;
    std::optional<StreamSubscription> list;
    size_t listed = 0;
    const auto shows = [&] { return screenShown ? screen->model()->rowCount() : int(listed); };
    if (screenShown) {
        screen = std::make_unique<ProductsListScreen>(container);
        screen->resize(1280, 800);
        screen->show();
    } else {
        list.emplace(ProductRepositoryImpl(shop.db).watchByBusiness(kBusiness).listen(
            [&listed](const ProductList& products) { listed = products.size(); }));
    }
    if (!pumpUntil([&] { return shows() == before; }, std::chrono::minutes(2))) return -1;
    std::optional<BusyDisk> busy;
    if (busyDisk) busy.emplace(shop.dir.path());
    StallMeter meter;
    QFuture<ProductCsvImportResult> import =
        ProductCsvImport::start(file, kBusiness, {}, shop.services());
    if (!pumpUntil([&] { return import.isFinished() && shows() == before + kImported; },
                   std::chrono::minutes(2)))
        return -1;
    return double(meter.longestMs());
}

// range(0): products in the shop before; range(1): a busy disk. The screen and its floor in
// turns, the one first on even turns and the other on odd ones.
void BM_ProductsScreenLongestStallDuringImport(benchmark::State& state) {
    const QByteArray file = productImportFile(kImported, "Imported", 5000000000000LL);
    const int before = int(state.range(0));
    const bool busy = state.range(1) != 0;
    std::vector<double> screens;
    std::vector<double> floors;
    int turn = 0;
    for (auto _ : state) {
        double shown = 0;
        double floor = 0;
        if (turn % 2) floor = longestStall(before, false, busy, file);
        shown = longestStall(before, true, busy, file);
        if (turn % 2 == 0) floor = longestStall(before, false, busy, file);
        if (shown < 0 || floor < 0) {
            state.SkipWithError("the import never showed whole");
            break;
        }
        screens.push_back(shown / 1e3);
        floors.push_back(floor / 1e3);
        state.SetIterationTime(shown / 1e3);
        ++turn;
    }
    state.counters["screen_stall_ms"] = paired_timing::medianOf(screens) * 1e3;
    state.counters["floor_stall_ms"] = paired_timing::medianOf(floors) * 1e3;
    state.counters["screen_worst_ms"] =
        screens.empty() ? 0 : *std::max_element(screens.begin(), screens.end()) * 1e3;
}
BENCHMARK(BM_ProductsScreenLongestStallDuringImport)
    ->ArgNames({"products", "busy_disk"})
    ->ArgsProduct({{2000, 20000}, {0, 1}})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // As the app's process starts.
    local_date_times::pinLocalZoneToSystemFile();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setMotionEnabled(false);
    benchmark::Initialize(&argc, argv);
    bench_files::announce();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
