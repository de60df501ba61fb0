// The sales history's reads over a database that holds 200,000 past sales of two years: a
// month and a day of the list (the repository's rows, ready for the screen) and one sale's
// detail, each beside its floor in the same run: the app's own statements in plain SQLite.
// The month, read again and read for the first time, also over 2,000 and 20,000 sales of the
// same two years, each timed both as the screen takes its rows (freed_here:0, the figure)
// and with the rows freed inside the timed turn, as the month was first timed
// (freed_here:1). The process starts as the app's does, its local zone pinned.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QHash>
#include <QLocale>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <functional>
#include <map>
#include <memory>

#include "../perf/bench_files.h"
#include "../perf/paired_timing.h"
#include "../perf/plain_sqlite.h"
#include "core/database/app_database.h"
#include "core/database/daos/sale_queries.h"
#include "core/database/schema/local_date_times.h"
#include "core/storage/preferences_store.h"
#include "core/utils/id_generator.h"
#include "core/utils/money_format.h"
#include "features/sales/data/repositories/sales_repository_impl.h"
#include "features/sales/domain/history/sales_history_view.h"
#include "features/sales/presentation/history/release_off_ui_thread.h"
#include "features/sales/presentation/history/sales_timeline_rows.h"
#include "l10n/app_localizations.h"

namespace {

constexpr int kPastSales = 200000;
// Two years of sales, at the three sizes of shop the month is measured on.
constexpr int64_t kTwoYears = 2 * 365 * 86400;

template <class T>
T wait(QFuture<T> future) {
    future.waitForFinished();
    // Moved out as the history screen takes it.
    if constexpr (!std::is_void_v<T>) return future.takeResult();
}

// One business with 200,000 closed sales (or as many as asked) of two items each over two
// years back from now (one every 315 seconds, so a month holds about 8,220 of them), and one
// payment line each.
struct History {
    QTemporaryDir dir{bench_files::folder() + QStringLiteral("/sales-history-bench-XXXXXX")};
    std::shared_ptr<PreferencesStore> prefs;
    std::shared_ptr<AppDatabase> db;
    QString business = generateUuid();
    QString path;
    QString someSale;

    explicit History(int64_t sales = kPastSales) {
        const int64_t every = kTwoYears / sales;
        path = dir.filePath(QStringLiteral("bench.sqlite"));
        prefs = std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));
        db = std::make_shared<AppDatabase>(path, prefs);
        const QString biz = business;
        const int64_t now = QDateTime::currentSecsSinceEpoch();
        someSale = wait(db->run([biz, now, sales, every](DbSession& s) {
            s.execute(QStringLiteral("INSERT INTO businesses (id, name, created_at) VALUES (?, "
                                     "'Bench', 1700000000)"),
                      {biz});
            s.execute(QStringLiteral(
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                          "i < ?) INSERT INTO sales (id, business_id, total_amount, "
                          "discount_amount, final_amount, payment_method, created_at, device_id, "
                          "device_code, device_sequence, sale_number, paid_amount, "
                          "balance_amount, payment_status, order_status, user_id) SELECT "
                          "lower(hex(randomblob(16))), ?, 650, 0, 650, 'Cash', ? - n.i * ?, "
                          "'dev', 'T1', n.i, printf('TM-T1-%05d', n.i), 650, 0, 'paid', "
                          "'closed', CASE WHEN n.i % 3 = 0 THEN NULL ELSE 'staff-' || (n.i % "
                          "4) END FROM n"),
                      {sales, biz, now, every});
            s.execute(QStringLiteral(
                "INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total, "
                "item_status) SELECT lower(hex(randomblob(16))), id, 'p1', 1, 250, 250, "
                "'completed' FROM sales UNION ALL SELECT lower(hex(randomblob(16))), id, 'p2', "
                "1, 400, 400, 'completed' FROM sales"));
            s.execute(QStringLiteral(
                "INSERT INTO sale_payment_splits (id, sale_id, method_name, amount) SELECT "
                "lower(hex(randomblob(16))), id, 'Cash', 650 FROM sales"));
            return std::get<QString>(s.selectValue(QStringLiteral(
                "SELECT id FROM sales ORDER BY created_at DESC LIMIT 1 OFFSET 500")));
        }));
    }
};

History& history(int64_t sales = kPastSales) {
    static std::map<int64_t, std::unique_ptr<History>> made;
    std::unique_ptr<History>& h = made[sales];
    if (!h) h = std::make_unique<History>(sales);
    return *h;
}

// The 30 days ending `monthsBack` periods of 30 days before tomorrow's start.
SaleListFilter thirtyDays(int monthsBack) {
    const QDateTime end = QDate::currentDate().addDays(1 - 30 * monthsBack).startOfDay();
    SaleListFilter filter;
    filter.from = end.addDays(-30);
    filter.to = end;
    return filter;
}

SaleFilterArgs argsOf(const SaleListFilter& filter) {
    SaleFilterArgs args;
    args.from = filter.from;
    args.to = filter.to;
    return args;
}

// Whose thread frees the rows of each read.
enum class Freed {
    // The bench's own, inside the timed turn: how the month was timed at first.
    here,
    // A pool thread's, as the history screen lets go of them (SalesHistoryPresenter::
    // applyLoad): each read's rows are kept until the next read's arrive, then the ones
    // before are handed to releaseOffUiThread. The time is what the screen waits for: the
    // rows in its hands, the ones before handed off. Before each turn (untimed) the pool
    // has finished freeing, as it has long before a screen reads its period again.
    asTheScreenDoes,
};

// One period of the list as the history screen asks for it (the repository's entities,
// newest first, moved out of the future), beside the floor, in turns. Besides the ratio of
// the two medians, the median of each turn's own ratio, which a busy machine disturbs less.
void historyBesideFloor(benchmark::State& state, const std::function<SaleListFilter(int)>& period,
                        int64_t sales = kPastSales, Freed freed = Freed::here) {
    History& h = history(sales);
    SalesRepositoryImpl repo(*h.db, false);
    PlainSqlite plain(h.path);
    size_t rows = 0;
    size_t floorRows = 0;
    std::vector<SaleEntity> shown;
    std::vector<double> appTimes, floorTimes, releaseTimes;
    paired_timing::run(
        state,
        [&](int turn) {
            appTimes.push_back(paired_timing::secondsOf([&] {
                std::vector<SaleEntity> read =
                    wait(repo.listSalesFiltered(h.business, period(turn)));
                rows = read.size();
                benchmark::DoNotOptimize(read.data());
                if (freed == Freed::asTheScreenDoes) {
                    releaseTimes.push_back(paired_timing::secondsOf(
                        [&] { releaseOffUiThread(std::exchange(shown, std::move(read))); }));
                }
            }));
        },
        [&](int turn) {
            floorTimes.push_back(paired_timing::secondsOf([&] {
                floorRows =
                    plain.run(SaleQueries::saleListStatement(h.business, argsOf(period(turn))));
            }));
        },
        [&](int) {
            while (QThreadPool::globalInstance()->activeThreadCount() > 0)
                QThread::yieldCurrentThread();
        });
    std::vector<double> turnRatios;
    for (size_t i = 0; i < appTimes.size() && i < floorTimes.size(); ++i)
        turnRatios.push_back(floorTimes[i] > 0 ? appTimes[i] / floorTimes[i] : 0);
    state.counters["turn_ratio"] = paired_timing::medianOf(turnRatios);
    if (freed == Freed::asTheScreenDoes)
        state.counters["handoff_ms"] = paired_timing::medianOf(releaseTimes) * 1e3;
    state.counters["rows"] = double(rows);
    if (floorRows != rows) state.SkipWithError("the floor read other rows");
}

// The month's rows freed both ways, each beside its floor: the second argument is 1 where
// the bench's thread frees each read's rows inside the timed turn (the month's first
// figures), 0 where they are let go of as the screen does.
Freed freedOf(const benchmark::State& state) {
    return state.range(1) ? Freed::here : Freed::asTheScreenDoes;
}

// Warm: the last 30 days again and again, as the open screen reloads after each change; the
// worker remembers the local times of the month from the read before.
void BM_HistoryMonthWarm(benchmark::State& state) {
    History& h = history(state.range(0));
    SalesRepositoryImpl repo(*h.db, false);
    wait(repo.listSalesFiltered(h.business, thirtyDays(0)));
    historyBesideFloor(
        state, [](int) { return thirtyDays(0); }, state.range(0), freedOf(state));
}
BENCHMARK(BM_HistoryMonthWarm)
    ->ArgNames({"sales", "freed_here"})
    ->ArgsProduct({{2000, 20000, kPastSales}, {0, 1}})
    ->Iterations(90)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Cold: each turn a month further back, over the 23 months before this one and then again
// (three rounds), none read for the 22 turns before (more than the worker remembers local
// times of), as when the screen first shows a month.
void BM_HistoryMonthCold(benchmark::State& state) {
    historyBesideFloor(
        state, [](int turn) { return thirtyDays(1 + turn % 23); }, state.range(0), freedOf(state));
}
BENCHMARK(BM_HistoryMonthCold)
    ->ArgNames({"sales", "freed_here"})
    ->ArgsProduct({{2000, 20000, kPastSales}, {0, 1}})
    ->Iterations(69)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Opening Sales on "Today": the day's rows, as the screen reads them, beside the floor.
void BM_HistoryTodayWarm(benchmark::State& state) {
    historyBesideFloor(state, [](int) {
        SaleListFilter filter;
        filter.from = QDate::currentDate().startOfDay();
        filter.to = QDate::currentDate().addDays(1).startOfDay();
        return filter;
    });
}
BENCHMARK(BM_HistoryTodayWarm)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

// What the screen builds from a month's sales before its rows: the shown sales, the totals
// and the timeline; beside a plain copy of the month's sales, the least a view that holds
// them can do. Warm: one month again.
void BM_HistoryViewOfAMonthWarm(benchmark::State& state) {
    History& h = history();
    SalesRepositoryImpl repo(*h.db, false);
    const std::vector<SaleEntity> sales = wait(repo.listSalesFiltered(h.business, thirtyDays(0)));
    paired_timing::run(
        state, [&](int) { benchmark::DoNotOptimize(buildSalesHistoryView(sales, {}, QString())); },
        [&](int) {
            std::vector<SaleEntity> copy = sales;
            benchmark::DoNotOptimize(copy.data());
        });
    state.counters["rows"] = double(sales.size());
}
BENCHMARK(BM_HistoryViewOfAMonthWarm)
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The cards of a month as the screen makes them after each load, on the UI thread: every
// card's texts (title, amount, date, payment method, cashier). Beside the least any list of
// these cards makes, one title text per sale. Warm: one month again.
void BM_HistoryCardsOfAMonthWarm(benchmark::State& state) {
    History& h = history();
    SalesRepositoryImpl repo(*h.db, false);
    const SalesHistoryView view =
        buildSalesHistoryView(wait(repo.listSalesFiltered(h.business, thirtyDays(0))), {}, {});
    const auto texts = lookupAppLocalizations(QLocale(QLocale::English));
    const std::map<QString, QString> names = {{"staff-1", "Ann"}, {"staff-2", "Bob"}};
    paired_timing::run(
        state,
        [&](int) {
            releaseOffUiThread(salesTimelineRows(view, *texts, QStringLiteral("USD"), names));
        },
        [&](int) {
            std::vector<QString> titles;
            titles.reserve(view.shownSales.size());
            for (const SaleEntity& sale : view.shownSales)
                titles.push_back(QStringLiteral("Sale #") + sale.saleNumber);
            benchmark::DoNotOptimize(titles.data());
        });
    state.counters["rows"] = double(view.timeline.size());
}
BENCHMARK(BM_HistoryCardsOfAMonthWarm)
    ->Iterations(50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The money texts of a month's cards: one formatter of the currency, each distinct amount
// formatted once (as the cards make them), beside formatMoney called for every card (as
// they were made before), in turns.
void BM_HistoryMoneyTextsOfAMonth(benchmark::State& state) {
    History& h = history();
    SalesRepositoryImpl repo(*h.db, false);
    // A month of a real shop's amounts: a few hundred prices and their sums.
    std::vector<double> amounts;
    for (const SaleEntity& sale : wait(repo.listSalesFiltered(h.business, thirtyDays(0))))
        amounts.push_back(sale.finalAmount + double(amounts.size() % 400) / 4);
    const QString currency = QStringLiteral("USD");
    paired_timing::run(
        state,
        [&](int) {
            const MoneyFormatter money(currency);
            QHash<double, QString> made;
            std::vector<QString> out;
            out.reserve(amounts.size());
            for (double amount : amounts) {
                auto found = made.constFind(amount);
                if (found == made.constEnd()) found = made.insert(amount, money.format(amount));
                out.push_back(found.value());
            }
            benchmark::DoNotOptimize(out.data());
        },
        [&](int) {
            std::vector<QString> out;
            out.reserve(amounts.size());
            for (double amount : amounts) out.push_back(formatMoney(currency, amount));
            benchmark::DoNotOptimize(out.data());
        });
    state.counters["amounts"] = double(amounts.size());
}
BENCHMARK(BM_HistoryMoneyTextsOfAMonth)
    ->Iterations(50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// What tells the open history that sales changed, from a sale's commit to the notice on the
// main thread: the table's change count the screen listens to now (Arg 0), and the list of
// every closed sale it listened to before (Arg 1), in the same run. Waits on the emission
// itself, no polling.
void BM_HistoryLiveSignalAfterASale(benchmark::State& state) {
    History& h = history();
    SalesRepositoryImpl repo(*h.db, false);
    int64_t emissions = 0;
    QEventLoop* waiting = nullptr;
    const auto arrived = [&] {
        ++emissions;
        if (waiting) waiting->quit();
    };
    StreamSubscription live;
    if (state.range(0) == 0) {
        auto changes = std::make_shared<std::atomic<int64_t>>(0);
        live = h.db->watch({QStringLiteral("sales")},
                           [changes](DbSession&) { return changes->fetch_add(1); })
                   .listen([&](const int64_t&) { arrived(); });
    } else {
        live = repo.watchSalesForBusiness(h.business).listen([&](const std::vector<SaleEntity>&) {
            arrived();
        });
    }
    const auto waitAfter = [&](int64_t before) {
        if (emissions > before) return true;
        QEventLoop loop;
        waiting = &loop;
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        waiting = nullptr;
        return emissions > before;
    };
    if (!waitAfter(0)) {
        state.SkipWithError("no first value");
        return;
    }
    for (auto _ : state) {
        const int64_t before = emissions;
        h.db->notifyUpdates({{QStringLiteral("sales"), UpdateKind::update}});
        if (!waitAfter(before)) {
            state.SkipWithError("no notice");
            break;
        }
    }
}
BENCHMARK(BM_HistoryLiveSignalAfterASale)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(10)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// One sale's detail page: the sale, its items and its payments in one job, beside the same
// three statements in plain SQLite, every column stepped over. Warm: one sale again and again.
void BM_SaleDetailWarm(benchmark::State& state) {
    History& h = history();
    SalesRepositoryImpl repo(*h.db, false);
    PlainSqlite plain(h.path);
    const QString id = h.someSale;
    paired_timing::run(
        state,
        [&](int) {
            auto detail = wait(repo.getSaleDetail(id));
            benchmark::DoNotOptimize(detail);
        },
        [&](int) { readSaleDetail(plain, id); });
}
BENCHMARK(BM_SaleDetailWarm)->Iterations(400)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // As the app's process starts.
    local_date_times::pinLocalZoneToSystemFile();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench_files::announce();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
