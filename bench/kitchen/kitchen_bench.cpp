// The kitchen display of a restaurant with 60 open orders of three items and a history of
// 100, 300 or 1,000 served orders, on a real database file, the screen shown offscreen: the
// open until the queue's cards are on screen (with the memory it took), the first look at the
// history tab (its first page painted), and one status press until the queue shows the item's next
// step, beside its floor (the same write alone and one card's repaint). Wall-clock times: the
// database worker and the UI thread both take part.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <memory>

#include "../perf/bench_files.h"
#include "../perf/bench_waits.h"
#include "core/config/app_config.h"
#include "core/database/app_database.h"
#include "core/database/daos/sale_dao.h"
#include "core/database/kitchen_item_status.h"
#include "core/database/schema/local_date_times.h"
#include "core/database/schema/rows/sale_item.h"
#include "core/providers/app_config_provider.h"
#include "core/providers/database_provider.h"
#include "core/providers/preferences_store_provider.h"
#include "core/storage/preferences_store.h"
#include "core/utils/id_generator.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/kitchen/presentation/kitchen_display_layout.h"
#include "features/kitchen/presentation/kitchen_display_screen.h"
#include "features/kitchen/presentation/kitchen_history_grid.h"
#include "features/kitchen/presentation/kitchen_history_model.h"
#include "features/kitchen/presentation/kitchen_items_view.h"
#include "features/restaurant/providers/kitchen_providers.h"
#include "l10n/app_localizations_scope.h"
#include "shared/busy_button.h"
#include "shared/ui_motion.h"
#include "support/temp_dir.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/apply_app_theme.h"

namespace {

constexpr int kOpenOrders = 60;

template <class T>
T await(QFuture<T> f) {
    f.waitForFinished();
    if constexpr (!std::is_void_v<T>) return f.result();
}

double residentMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

// One restaurant: `pastOrders` served orders of three items, then the open orders, each
// written by the sale engine as the register writes them.
struct Restaurant {
    TempDir dir;
    std::shared_ptr<PreferencesStore> prefs;
    std::shared_ptr<AppDatabase> db;
    QString business = generateUuid();
    std::vector<ProviderOverride> overrides;

    explicit Restaurant(int pastOrders) {
        prefs = std::make_shared<PreferencesStore>(dir.file(QStringLiteral("prefs.json")));
        db = std::make_shared<AppDatabase>(dir.file(QStringLiteral("kitchen.sqlite")), prefs);
        QStringList products;
        for (int i = 0; i < 30; ++i) products << generateUuid();
        await(db->run([b = business, products](DbSession& s) {
            s.execute(QStringLiteral("INSERT INTO businesses (id, name, created_at) VALUES "
                                     "(?, 'Harbour Grill', 1700000000)"),
                      {b});
            for (int i = 0; i < products.size(); ++i) {
                s.execute(QStringLiteral("INSERT INTO products (id, business_id, name, price, "
                                         "stock_qty, tracks_stock, created_at, updated_at) "
                                         "VALUES (?, ?, ?, 850, 0, 0, 1700000000, 1700000000)"),
                          {products[i], b, QStringLiteral("Dish %1").arg(i)});
            }
        }));
        SaleDao dao(*db);
        auto lines = [&](int n) {
            std::vector<SaleLineDraft> out;
            for (int i = 0; i < 3; ++i)
                out.push_back({products[(n + i * 7) % products.size()], 1, 8.5});
            return out;
        };
        for (int n = 0; n < pastOrders + kOpenOrders; ++n) {
            const bool open = n >= pastOrders;
            await(dao.completeSale(
                {.businessId = business,
                 .lines = lines(n),
                 .payments = open ? std::vector<PaymentSplitDraft>{}
                                  : std::vector<PaymentSplitDraft>{{QStringLiteral("Cash"), 25.5}},
                 .itemStatus = open ? KitchenItemStatus::newItem : KitchenItemStatus::completed,
                 .orderStatus = open ? QStringLiteral("open") : QStringLiteral("closed"),
                 .tableNumber = 1 + n % 20}));
        }
        auto shared = db;
        auto keptPrefs = prefs;
        overrides = {
            preferencesStoreProvider.overrideWithValue(prefs),
            appConfigProvider.overrideWithValue(AppConfig::restaurant()),
            databaseProvider.overrideWith([shared](Ref&) { return shared; }),
            authSessionProvider.overrideWith(
                [keptPrefs] { return std::make_unique<AuthSessionNotifier>(nullptr, keptPrefs); }),
        };
    }
};

Restaurant& restaurant(int pastOrders) {
    static std::map<int, std::unique_ptr<Restaurant>> made;
    auto& slot = made[pastOrders];
    if (!slot) slot = std::make_unique<Restaurant>(pastOrders);
    return *slot;
}

// The cards in sight are built as they come into view: the first of them stands for all.
bool queueShown(KitchenDisplayScreen* screen) {
    const QList<KitchenOrderCard*> cards = screen->queueView()->cards();
    return cards.size() == kOpenOrders && cards.front()->isVisible() && cards.front()->isBuilt();
}

// The screen in a window that holds the language scope, as the app's own window does: every
// text of a card finds its language a few parents up instead of searching the whole window.
struct OpenScreen {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    KitchenDisplayScreen* screen = nullptr;

    KitchenDisplayScreen* operator->() const { return screen; }
    KitchenDisplayScreen* get() const { return screen; }
    void reset() { window.reset(); }
};

OpenScreen openScreen(ProviderContainer& container) {
    OpenScreen open;
    new AppLocalizationsScope(QList<QLocale>{QLocale(QLocale::English)}, open.window.get());
    auto* layout = new QVBoxLayout(open.window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    open.screen = new KitchenDisplayScreen(container, open.window.get());
    layout->addWidget(open.screen);
    open.window->resize(1280, 800);
    open.window->show();
    return open;
}

// From a new screen to its queue's cards on screen; the memory column is the growth of the
// process while the screen is open, over the screen before it.
void BM_KitchenDisplayOpen(benchmark::State& state) {
    Restaurant& r = restaurant(int(state.range(0)));
    double grown = 0;
    for (auto _ : state) {
        ProviderContainer container(r.overrides);
        const double before = residentMegabytes();
        auto screen = openScreen(container);
        if (!pumpUntil([&] { return queueShown(screen.get()); })) {
            state.SkipWithError("the queue never came");
            break;
        }
        screen->repaint();
        grown = std::max(grown, residentMegabytes() - before);
        state.PauseTiming();
        screen.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["memoryGrowthMB"] = grown;
}
BENCHMARK(BM_KitchenDisplayOpen)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The history tab's first page on screen, from the press on its tab.
void BM_KitchenHistoryTabShown(benchmark::State& state) {
    Restaurant& r = restaurant(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        ProviderContainer container(r.overrides);
        auto screen = openScreen(container);
        pumpUntil([&] { return queueShown(screen.get()); });
        state.ResumeTiming();
        screen->tabBar()->setCurrentIndex(1);
        KitchenHistoryGrid* history = screen->historyView()->paintedCards();
        if (!pumpUntil([&] { return history->isVisible() && history->model()->rowCount() > 0; })) {
            state.SkipWithError("the history never came");
            break;
        }
        screen->repaint();
        state.PauseTiming();
        state.counters["orders"] = double(history->model()->rowCount());
        screen.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_KitchenHistoryTabShown)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

QStringList labelsOf(KitchenOrderCard* card) {
    QStringList out;
    for (BusyButton* b : card->findChildren<BusyButton*>(QStringLiteral("kitchenAdvanceButton"))) {
        if (b->isVisible()) out << b->text();
    }
    return out;
}

// The runs of a press and of its floor, so the two are read side by side: 60 orders of
// three items over 100, 300 and 1,000 past sales.
void pressRuns(benchmark::internal::Benchmark* b) {
    b->Arg(100)
        ->Arg(300)
        ->Arg(1000)
        ->Iterations(30)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

// One press on the first card's first button, until the queue shows the step it made.
void BM_KitchenStatusPress(benchmark::State& state) {
    Restaurant& r = restaurant(int(state.range(0)));
    ProviderContainer container(r.overrides);
    auto screen = openScreen(container);
    pumpUntil([&] { return queueShown(screen.get()); });
    for (auto _ : state) {
        KitchenOrderCard* card = screen->queueView()->cards().front();
        const QStringList before = labelsOf(card);
        QList<BusyButton*> buttons =
            card->findChildren<BusyButton*>(QStringLiteral("kitchenAdvanceButton"));
        BusyButton* first = nullptr;
        for (BusyButton* b : buttons) {
            if (b->isVisible() && b->isEnabled()) {
                first = b;
                break;
            }
        }
        if (!first) {
            state.SkipWithError("no button to press");
            break;
        }
        first->click();
        if (!pumpUntil([&] {
                if (!screen->busyItemIds().isEmpty()) return false;
                const auto cards = screen->queueView()->cards();
                return cards.isEmpty() || cards.front() != card || labelsOf(card) != before;
            })) {
            state.SkipWithError("the queue did not show the press");
            break;
        }
        screen->repaint();
    }
}
// 60 orders of three items, three steps each: every press is a real move forward.
BENCHMARK(BM_KitchenStatusPress)->Apply(pressRuns);

// The floor of a press: the same status write through the same repository on the same
// file, with no screen listening, and one repaint of one built card of the queue's look at
// the queue's width. Each step is a real move forward of an item of the last orders, which
// the press above (on the first card) does not reach.
void BM_KitchenStatusPressFloor(benchmark::State& state) {
    Restaurant& r = restaurant(int(state.range(0)));
    ProviderContainer container(r.overrides);
    const std::shared_ptr<KitchenRepository> repository = container.read(kitchenRepositoryProvider);
    const std::vector<SaleItem> open = await(r.db->run([](DbSession& s) {
        return s.selectRows<SaleItem>(QStringLiteral(
            "SELECT * FROM sale_items WHERE item_status <> 'completed' ORDER BY rowid DESC"));
    }));
    std::vector<std::pair<QString, KitchenItemStatus>> steps;
    for (const SaleItem& item : open) {
        KitchenItemStatus status = kitchenItemStatusFromStored(item.itemStatus());
        while (const std::optional<KitchenItemStatus> next = nextKitchenStatus(status)) {
            steps.emplace_back(item.id(), *next);
            status = *next;
        }
    }
    QWidget window;
    new AppLocalizationsScope(QList<QLocale>{QLocale(QLocale::English)}, &window);
    auto* card = new KitchenOrderCard(AppTheme::light(), &window);
    card->resize(kitchenCardWidth(1280), card->height());
    std::vector<KitchenOrderItem> group;
    for (int i = 0; i < 3; ++i) {
        KitchenOrderItem item;
        item.itemId = QString::number(i);
        item.saleId = QStringLiteral("sale");
        item.saleNumber = QStringLiteral("1042");
        item.tableLabel = QStringLiteral("Table 4");
        item.productName = QStringLiteral("Dish %1").arg(i);
        item.quantity = 1;
        item.status = KitchenItemStatus::newItem;
        item.createdAt = QDateTime::currentDateTimeUtc();
        group.push_back(item);
    }
    card->show(
        group, {}, [](const KitchenOrderItem&) {}, false);
    card->build();
    window.resize(1280, 800);
    window.show();
    QCoreApplication::processEvents();
    size_t step = 0;
    for (auto _ : state) {
        if (step == steps.size()) {
            state.SkipWithError("no item left to move");
            break;
        }
        const auto& [itemId, status] = steps[step++];
        await(repository->updateItemStatus(r.business, itemId, status));
        card->repaint();
    }
}
BENCHMARK(BM_KitchenStatusPressFloor)->Apply(pressRuns);

}  // namespace

int main(int argc, char** argv) {
    // As the app's process starts.
    local_date_times::pinLocalZoneToSystemFile();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setMotionEnabled(false);
    // The app's style, palette and style sheet, so each card's polish is timed as it runs.
    applyAppTheme(AppTheme::light());
    benchmark::Initialize(&argc, argv);
    bench_files::announce();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
