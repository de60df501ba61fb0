// What the sync's memory of pushed columns costs the three writes it watches most: a pull page
// of 200 product changes, a price edit of 1,000 products in one transaction, and a sale. Each
// beside its floor: the same work on a connection whose memory triggers were dropped, which is
// what the writes cost without the memory. Arg 0 is the work, 1 its floor. The file is on disk
// with TALLYMAR_TEST_TMPDIR=<a folder on disk>.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>

#include "../perf/bench_files.h"
#include "core/database/app_database.h"
#include "core/database/daos/sale_engine.h"
#include "core/database/db_session.h"
#include "core/storage/preferences_store.h"
#include "core/sync/sync_pull_apply.h"
#include "support/temp_dir.h"

namespace {

constexpr int kProducts = 1000;
constexpr int kPulledPerPage = 200;
const QString kBusiness = QStringLiteral("b1");

// The work (0) and its floor (1), in CPU time of the whole process: the database's worker
// thread does the work.
void besideItsFloor(benchmark::internal::Benchmark* b) {
    b->Arg(0)->Arg(1)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
}

// A shop whose products are all synced, as on a till that has pushed and pulled them.
class SyncedShop {
public:
    explicit SyncedShop(bool floor)
        : preferences_(std::make_shared<PreferencesStore>(dir_.file("p.json"))),
          db_(dir_.file("bench.sqlite"), preferences_) {
        db_.run([floor](DbSession& s) {
               s.execute(
                   QStringLiteral("INSERT INTO businesses (id, name, created_at, "
                                  "sync_status) VALUES ('b1', 'Shop', 100, 'synced')"));
               s.transaction([&] {
                   for (int i = 0; i < kProducts; ++i) {
                       s.execute(QStringLiteral("INSERT INTO products (id, business_id, name, "
                                                "price, stock_qty, tracks_stock, created_at, "
                                                "updated_at, sync_status) VALUES (?, 'b1', ?, "
                                                "150, 1000000000, 1, 100, 100, 'synced')"),
                                 {QStringLiteral("p%1").arg(i), QStringLiteral("Item %1").arg(i)});
                   }
               });
               if (floor) dropMemoryTriggers(s);
           })
            .waitForFinished();
    }

    AppDatabase& db() { return db_; }
    PreferencesStore& preferences() { return *preferences_; }

    static QString product(int i) { return QStringLiteral("p%1").arg(i); }

    // Every row back to synced, as a push's marks leave them.
    void markAllSynced() {
        db_.run([](DbSession& s) {
               s.execute(QStringLiteral("UPDATE products SET sync_status = 'synced'"));
               s.execute(QStringLiteral("DELETE FROM sync_changed_columns"));
           })
            .waitForFinished();
    }

private:
    // The memory of pushed columns is fed by TEMP triggers of the connection that watch every
    // update and write into the file; without them the same writes cost what they did before
    // the memory.
    static void dropMemoryTriggers(DbSession& s) {
        for (const ResultRow& row : s.select(QStringLiteral(
                 "SELECT name FROM temp.sqlite_master WHERE type = 'trigger' AND (name LIKE "
                 "'%known_row' OR name LIKE '%replaced_values')"))) {
            s.execute(
                QStringLiteral("DROP TRIGGER temp.\"%1\"").arg(std::get<QString>(row.values()[0])));
        }
    }

    TempDir dir_;
    std::shared_ptr<PreferencesStore> preferences_;
    AppDatabase db_;
};

void BM_PullPageOf200ProductChanges(benchmark::State& state) {
    SyncedShop shop(state.range(0) == 1);
    int round = 0;
    for (auto _ : state) {
        ++round;
        shop.db()
            .run([round](DbSession& s) {
                s.transaction([&] {
                    PulledChangeApplier applier(s, kBusiness,
                                                QDateTime::fromSecsSinceEpoch(1766224800));
                    for (int i = 0; i < kPulledPerPage; ++i) {
                        PulledChange change;
                        change.table = QStringLiteral("products");
                        change.rowId = SyncedShop::product(i);
                        change.payload = SyncJson{{"id", change.rowId.toStdString()},
                                                  {"business_id", "b1"},
                                                  {"name", "Item " + std::to_string(i)},
                                                  {"price", 1.5 + round % 100 + i / 1000.0},
                                                  {"created_at", 100},
                                                  {"updated_at", 100 + round}};
                        benchmark::DoNotOptimize(applier.apply(change).kind);
                    }
                });
            })
            .waitForFinished();
    }
    state.SetItemsProcessed(state.iterations() * kPulledPerPage);
}
BENCHMARK(BM_PullPageOf200ProductChanges)->Apply(besideItsFloor);

void BM_PriceEditOf1000Products(benchmark::State& state) {
    SyncedShop shop(state.range(0) == 1);
    int round = 0;
    for (auto _ : state) {
        ++round;
        shop.db()
            .run([round](DbSession& s) {
                s.transaction([&] {
                    for (int i = 0; i < kProducts; ++i) {
                        s.execute(QStringLiteral("UPDATE products SET price = ? WHERE id = ?"),
                                  {int64_t(200 + round % 2), SyncedShop::product(i)});
                    }
                });
            })
            .waitForFinished();
        state.PauseTiming();
        shop.markAllSynced();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_PriceEditOf1000Products)->Apply(besideItsFloor);

void BM_SaleOfThreeSyncedProducts(benchmark::State& state) {
    SyncedShop shop(state.range(0) == 1);
    int round = 0;
    for (auto _ : state) {
        const int first = (3 * round++) % kProducts;
        shop.db()
            .run([&shop, first](DbSession& s) {
                std::vector<SaleLineDraft> lines;
                for (int i = 0; i < 3; ++i) {
                    lines.push_back({SyncedShop::product((first + i) % kProducts), 1, 1.5});
                }
                benchmark::DoNotOptimize(
                    SaleEngine(s, shop.preferences())
                        .completeSale({.businessId = kBusiness,
                                       .lines = lines,
                                       .payments = {{QStringLiteral("Cash"), 4.5}},
                                       .itemStatus = KitchenItemStatus::completed}));
            })
            .waitForFinished();
    }
}
BENCHMARK(BM_SaleOfThreeSyncedProducts)->Apply(besideItsFloor);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench_files::announce();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
