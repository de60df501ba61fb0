// The business reports screen opened on a shop of 20,000 products of which 2,500 are under
// their minimum, beside its floor: the same report on a shop of 150 products (19 under their
// minimum), with the same month of sales (100 a day over 30 days, 1-6 lines each) and the same
// stock journal. Timed from the screen's making to the first paint of its report at 1280×800;
// beside it the longest time the UI thread went without handling its events meanwhile (a
// timer asks every 5 ms, so 5 ms is no stall at all). Goal: the content within 1.5× of the
// floor, no stall over 50 ms. Medians of seven openings each, the shop and its floor in turns.
//
// Run it on disk: TALLYMAR_TEST_TMPDIR=<a folder on disk>.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <map>
#include <memory>

#include "../perf/bench_files.h"
#include "../perf/bench_waits.h"
#include "../perf/paired_timing.h"
#include "../perf/shop_file.h"
#include "../perf/stall_meter.h"
#include "core/config/app_config.h"
#include "core/database/app_database.h"
#include "core/database/schema/local_date_times.h"
#include "core/providers/app_config_provider.h"
#include "core/providers/clock_provider.h"
#include "core/providers/database_provider.h"
#include "core/providers/preferences_store_provider.h"
#include "core/storage/preferences_store.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/dashboard/presentation/business_reports_screen.h"
#include "shared/ui_motion.h"
#include "support/temp_dir.h"
#include "support/test_clock.h"

namespace {

constexpr int kLowStockShare = 8;  // one product in eight under its minimum

struct Shop {
    TempDir dir;
    std::shared_ptr<PreferencesStore> prefs;
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<TestClock> clock;

    explicit Shop(int products) {
        prefs = std::make_shared<PreferencesStore>(dir.file("prefs.json"));
        db = std::make_shared<AppDatabase>(dir.file("shop.sqlite"), prefs);
        ShopFileSize size;
        size.products = products;
        size.days = 30;
        size.salesPerDay = 100;
        size.stockAdjustments = 750;
        const ShopFile file =
            db->run([size](DbSession& s) {
                  ShopFile made = fillShopFile(s, size);
                  const int low =
                      size.products / kLowStockShare + (size.products % kLowStockShare ? 1 : 0);
                  s.execute(QStringLiteral("UPDATE products SET tracks_stock = 1, "
                                           "is_service = 0, stock_qty = CASE WHEN rowid "
                                           "<= ? THEN rowid % 10 ELSE 100 END"),
                            {int64_t(low)});
                  s.execute(QStringLiteral("UPDATE businesses SET min_stock_quantity_alert = 10"));
                  return made;
              }).result();
        clock = std::make_shared<TestClock>(QDateTime(file.lastDay, QTime(18, 0)));
    }

    std::vector<ProviderOverride> overrides() const {
        auto shared = db;
        auto keptPrefs = prefs;
        return {
            preferencesStoreProvider.overrideWithValue(prefs),
            appConfigProvider.overrideWithValue(AppConfig::retail()),
            databaseProvider.overrideWith([shared](Ref&) { return shared; }),
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock)),
            authSessionProvider.overrideWith(
                [keptPrefs] { return std::make_unique<AuthSessionNotifier>(nullptr, keptPrefs); }),
        };
    }
};

Shop& shop(int products) {
    static std::map<int, std::unique_ptr<Shop>> made;
    auto& slot = made[products];
    if (!slot) slot = std::make_unique<Shop>(products);
    return *slot;
}

// Notes the first paint of the report's content.
class FirstPaint : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted &&
            watched->objectName() == QLatin1String("reportsContent"))
            painted = true;
        return false;
    }
};

struct Opening {
    double ms = -1;
    double stallMs = -1;
};

// One opening of the screen in a new container over the shop's file: the time to the first
// paint of its report, and the longest stall meanwhile.
Opening open(const Shop& s) {
    ProviderContainer container(s.overrides());
    FirstPaint paint;
    qApp->installEventFilter(&paint);
    StallMeter meter;
    QElapsedTimer since;
    since.start();
    auto screen = std::make_unique<BusinessReportsScreen>(container);
    screen->resize(1280, 800);
    screen->show();
    const bool shown = pumpUntil([&] { return paint.painted; }, std::chrono::minutes(2));
    Opening out;
    if (shown && screen->bundle()) {
        out.ms = double(since.nsecsElapsed()) / 1e6;
        out.stallMs = double(meter.longestMs());
    }
    qApp->removeEventFilter(&paint);
    screen.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return out;
}

void BM_BusinessReportsOpenToContent(benchmark::State& state) {
    Shop& big = shop(20000);
    Shop& floor = shop(150);
    std::vector<double> app, floors, stalls, floorStalls;
    int turn = 0;
    for (auto _ : state) {
        Opening a, f;
        if (turn % 2) f = open(floor);
        a = open(big);
        if (turn % 2 == 0) f = open(floor);
        if (a.ms < 0 || f.ms < 0) {
            state.SkipWithError("the report never painted");
            break;
        }
        app.push_back(a.ms / 1e3);
        floors.push_back(f.ms / 1e3);
        stalls.push_back(a.stallMs / 1e3);
        floorStalls.push_back(f.stallMs / 1e3);
        state.SetIterationTime(a.ms / 1e3);
        ++turn;
    }
    const double appMs = paired_timing::medianOf(app) * 1e3;
    const double floorMs = paired_timing::medianOf(floors) * 1e3;
    state.counters["app_ms"] = appMs;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = floorMs > 0 ? appMs / floorMs : 0;
    state.counters["stall_ms"] = paired_timing::medianOf(stalls) * 1e3;
    state.counters["worst_stall_ms"] =
        stalls.empty() ? 0 : *std::max_element(stalls.begin(), stalls.end()) * 1e3;
    state.counters["floor_stall_ms"] = paired_timing::medianOf(floorStalls) * 1e3;
}
BENCHMARK(BM_BusinessReportsOpenToContent)
    ->Iterations(7)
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
