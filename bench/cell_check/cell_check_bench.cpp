// What checking every page's cells as SQLite reads it (cell_size_check, on for every connection
// of the app) costs the two paths that write the most: a sale of five lines through
// completeSale, and one pull page of 400 changes (200 products changed on another till, 200
// stock adjustments new to this one, each moving its product's stock) applied in one job as the
// pull applies it. Two copies of one shop's file (shop_file.h: 200,000 sales and 20,000
// products unless TALLYMAR_BENCH_SALES / TALLYMAR_BENCH_PRODUCTS say otherwise), one opened as
// the app opens it and one with the check switched off after the open; the two are timed in
// turns (paired_timing.h), so whatever else the machine does falls on both alike:
//   app_ms    median with the check (the app as it runs)
//   floor_ms  median without it
//   ratio     app_ms / floor_ms
// Files where the tests keep theirs; TALLYMAR_TEST_TMPDIR=/var/tmp measures on disk.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <string>
#include <vector>

#include "../perf/bench_files.h"
#include "../perf/paired_timing.h"
#include "../perf/shop_file.h"
#include "core/database/app_database.h"
#include "core/database/daos/sale_dao.h"
#include "core/sync/sync_pull_apply.h"
#include "support/temp_dir.h"
#include "support/test_clock.h"

namespace {

struct Till {
    std::shared_ptr<AppDatabase> db;
    std::unique_ptr<SaleDao> dao;
};

struct Shop {
    TempDir dir;
    ShopFile file;
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    QDateTime now;
    double fileMb = 0;
    Till checked;
    Till unchecked;
};

Till openTill(Shop& shop, const QString& path, bool checkCells) {
    Till till;
    till.db = std::make_shared<AppDatabase>(
        path,
        std::make_shared<PreferencesStore>(shop.dir.file(QFileInfo(path).baseName() + ".json")),
        shop.clock);
    till.db
        ->run([checkCells](DbSession& s) {
            if (!checkCells) s.execute(QStringLiteral("PRAGMA cell_size_check = OFF"));
        })
        .waitForFinished();
    if (!till.db->waitForFileCheck()) throw std::runtime_error("the shop's file failed its check");
    till.dao = std::make_unique<SaleDao>(*till.db);
    return till;
}

Shop& shop() {
    static Shop* made = [] {
        auto* s = new Shop;
        const QString first = s->dir.file(QStringLiteral("checked.sqlite"));
        const QString second = s->dir.file(QStringLiteral("unchecked.sqlite"));
        {
            AppDatabase db(first, std::make_shared<PreferencesStore>(s->dir.file("fill.json")),
                           s->clock, AppDatabase::FileChecks::none);
            s->file = db.run([](DbSession& session) {
                            return fillShopFile(session, shopFileSizeFromEnvironment());
                        }).result();
            db.close();
        }
        QFile::copy(first, second);
        s->fileMb = double(QFileInfo(first).size()) / (1024.0 * 1024.0);
        s->now = QDateTime(s->file.lastDay, QTime(20, 0));
        s->clock->set(s->now);
        s->checked = openTill(*s, first, true);
        s->unchecked = openTill(*s, second, false);
        return s;
    }();
    return *made;
}

CompleteSaleRequest saleOf(const Shop& s, int lines, int offset) {
    std::vector<SaleLineDraft> cart;
    for (int l = 0; l < lines; ++l) {
        cart.push_back(
            {s.file.productIds[(offset * 7 + l * 131) % s.file.productIds.size()], 1, 1});
    }
    return {.businessId = s.file.businessId,
            .lines = std::move(cart),
            .payments = {{QStringLiteral("Cash"), double(lines)}},
            .itemStatus = KitchenItemStatus::completed};
}

void BM_CompleteSaleOfFiveLines(benchmark::State& state) {
    Shop& s = shop();
    const auto sell = [&s](Till& till, int turn) {
        benchmark::DoNotOptimize(till.dao->completeSale(saleOf(s, 5, 1000 + turn)).result());
    };
    paired_timing::run(
        state, [&](int turn) { sell(s.checked, turn); },
        [&](int turn) { sell(s.unchecked, turn); });
    state.counters["file_mb"] = s.fileMb;
}
BENCHMARK(BM_CompleteSaleOfFiveLines)
    ->Iterations(41)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

constexpr int kPageChanges = 400;

// The page of one turn: products spread over the catalogue (another turn, other products),
// each changed, and as many stock adjustments of other products.
std::vector<PulledChange> pageOf(const Shop& s, int turn) {
    std::vector<PulledChange> page;
    const qsizetype products = s.file.productIds.size();
    const int64_t at = s.now.toSecsSinceEpoch() + 60 * (turn + 1);
    for (int i = 0; i < kPageChanges / 2; ++i) {
        const QString id = s.file.productIds[(int64_t(turn) * 7919 + i * 97) % products];
        page.push_back(
            {QStringLiteral("products"), id, false,
             SyncJson{{"id", id.toStdString()},
                      {"business_id", s.file.businessId.toStdString()},
                      {"name", QStringLiteral("Product %1 (%2)").arg(i).arg(turn).toStdString()},
                      {"price", 12.5},
                      {"stock_qty", 40},
                      {"created_at", 100},
                      {"updated_at", at}}});
    }
    for (int i = 0; i < kPageChanges / 2; ++i) {
        const QString product = s.file.productIds[(int64_t(turn) * 6007 + i * 89 + 13) % products];
        const QString id = QStringLiteral("pull-%1-%2").arg(turn).arg(i);
        page.push_back({QStringLiteral("stock_adjustments"), id, false,
                        SyncJson{{"id", id.toStdString()},
                                 {"business_id", s.file.businessId.toStdString()},
                                 {"product_id", product.toStdString()},
                                 {"quantity_delta", 3},
                                 {"reason_code", "purchase"},
                                 {"created_at", at}}});
    }
    return page;
}

int64_t applyPage(Till& till, const Shop& s, std::vector<PulledChange> page) {
    const QString business = s.file.businessId;
    const QDateTime now = s.now;
    return till.db
        ->transaction([business, now, page = std::move(page)](DbSession& session) mutable {
            PulledChangeApplier applier(session, business, now);
            applier.readPresence(page);
            int64_t applied = 0;
            for (PulledChange& change : page) {
                // A product still waiting for upload here keeps its own columns, as in a pull.
                const PulledChangeOutcome::Kind kind = applier.apply(change).kind;
                if (kind != PulledChangeOutcome::Kind::skipped &&
                    kind != PulledChangeOutcome::Kind::parked)
                    ++applied;
            }
            applier.applyArrived();
            applier.moveStock();
            return applied;
        })
        .result();
}

void BM_PullPageOf400Changes(benchmark::State& state) {
    Shop& s = shop();
    std::vector<PulledChange> forChecked;
    std::vector<PulledChange> forUnchecked;
    const auto apply = [&s, &state](Till& till, std::vector<PulledChange>& page) {
        if (applyPage(till, s, std::move(page)) != kPageChanges)
            state.SkipWithError("a change of the page was skipped or kept aside");
    };
    paired_timing::run(
        state, [&](int) { apply(s.checked, forChecked); },
        [&](int) { apply(s.unchecked, forUnchecked); },
        [&](int turn) {
            forChecked = pageOf(s, turn);
            forUnchecked = pageOf(s, turn);
        });
    state.counters["file_mb"] = s.fileMb;
}
BENCHMARK(BM_PullPageOf400Changes)->Iterations(11)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench_files::announce();
    const ShopFileSize size = shopFileSizeFromEnvironment();
    benchmark::AddCustomContext("shop", std::to_string(size.days * size.salesPerDay) + " sales, " +
                                            std::to_string(size.products) + " products");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
