// The register's two hot paths: narrowing the grid on a keystroke over a large catalogue,
// and the whole completion of a sale (cart -> stored sale -> cart cleared) in a database
// that already holds many sales.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>

#include "../perf/bench_files.h"
#include "core/database/app_database.h"
#include "core/database/schema/local_date_times.h"
#include "core/storage/preferences_store.h"
#include "core/utils/id_generator.h"
#include "features/products/domain/catalogue_search.h"
#include "features/sales/data/repositories/sales_repository_impl.h"
#include "features/sales/domain/cart/pos_cart.h"
#include "features/sales/presentation/register/product_grid.h"
#include "support/sample_catalogue.h"

namespace {

// One keystroke: the barcode check over every product, the search and category filter,
// and the grid model taking the rows.
void BM_GridFilterPerKeystroke(benchmark::State& state) {
    // The index is built once here, outside the timed loop, so the figure holds the lookups and
    // the model's update but not the indexing of the catalogue.
    const catalogue_search::SearchIndex index(sampleCatalogue(int(state.range(0))));
    ProductGridModel model;
    const QStringList typed = {QStringLiteral("t"), QStringLiteral("te"), QStringLiteral("tea"),
                               QStringLiteral("SKU-01"), QStringLiteral("bakery 12")};
    size_t i = 0;
    for (auto _ : state) {
        // The texts are taken in turn and wrap around: rounds 0 to 4 type "t" through "bakery 12",
        // and round 5 types "t" again. Neighbouring rounds therefore differ, and the model is
        // handed the rows of another search each time.
        const QString& text = typed[qsizetype(i++ % size_t(typed.size()))];
        auto match = index.uniqueBarcode(text);
        benchmark::DoNotOptimize(match);
        model.setRows(index.shared(), index.visible(text, std::nullopt));
        benchmark::DoNotOptimize(model.rowCount());
    }
}
// Process CPU time counts the work of every thread, not just the one running the loop.
BENCHMARK(BM_GridFilterPerKeystroke)
    ->MeasureProcessCPUTime()
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);

// Blocks the calling thread without running its event loop, so the future must be one that can
// finish without that loop. A void future has no value to hand back, hence the compile-time
// branch.
template <class T>
T wait(QFuture<T> future) {
    future.waitForFinished();
    if constexpr (!std::is_void_v<T>) return future.result();
}

// A database file with one business, 20 products and `pastSales` closed sales of one item.
struct SalesDatabase {
    // Declared first and so destroyed last: the struct lets go of its database and preferences
    // before the folder holding their files is removed.
    QTemporaryDir dir{bench_files::folder() + QStringLiteral("/register-bench-XXXXXX")};
    std::shared_ptr<PreferencesStore> prefs;
    std::shared_ptr<AppDatabase> db;
    QString business;
    std::vector<ProductEntity> products;

    explicit SalesDatabase(int pastSales) {
        prefs = std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));
        db = std::make_shared<AppDatabase>(dir.filePath(QStringLiteral("bench.sqlite")), prefs);
        business = generateUuid();
        const QString biz = business;
        std::vector<ProductEntity> made;
        for (int i = 0; i < 20; ++i) {
            ProductEntity p;
            p.id = generateUuid();
            p.name = QStringLiteral("Item %1").arg(i);
            p.price = 2.5 + i;
            // Large enough that the stock check never refuses a sale here. The insert below writes
            // the same number as a literal instead of binding this field, so change both together.
            p.stockQty = 1000000000;
            made.push_back(p);
        }
        products = made;
        wait(db->run([biz, made](DbSession& s) {
            s.execute(
                QStringLiteral("INSERT INTO businesses (id, name, block_sale_when_out_of_stock, "
                               "created_at) VALUES (?, 'Bench', 1, 1700000000)"),
                {biz});
            for (const ProductEntity& p : made) {
                // Prices are stored in hundredths: item 0 at 2.5 becomes 250, the amount the past
                // sales below carry.
                s.execute(
                    QStringLiteral("INSERT INTO products (id, business_id, name, price, stock_qty, "
                                   "created_at, updated_at) VALUES (?, ?, ?, ?, 1000000000, "
                                   "1700000000, 1700000000)"),
                    {p.id, biz, p.name, int64_t(std::llround(p.price * 100))});
            }
        }));
        // One real sale numbers the device; the past sales copy it.
        SalesRepositoryImpl repo(*db, false);
        // Must come before the bulk insert, which takes its business and device columns from this
        // row; with no sale to join, it would insert nothing.
        wait(repo.completeSale({.businessId = biz,
                                .lines = {{made[0].id, made[0].name, made[0].price, 1}},
                                .payments = {{QStringLiteral("Cash"), made[0].price}},
                                .enforceStock = true}));
        wait(db->run([pastSales](DbSession& s) {
            // The recursion counts from 1 to pastSales, and each number becomes one sale, a minute
            // older than the last. With 200000, sequences run from 1000001 to 1200000 and numbers
            // from PAST-1 to PAST-200000. A count of 0 would still give one row.
            s.execute(
                QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                    "INSERT INTO sales (id, business_id, total_amount, discount_amount, "
                    "final_amount, "
                    "payment_method, created_at, device_id, device_code, device_sequence, "
                    "sale_number, "
                    "paid_amount, balance_amount, payment_status, order_status) "
                    "SELECT lower(hex(randomblob(16))), s.business_id, 250, 0, 250, 'Cash', "
                    "s.created_at - n.i * 60, s.device_id, s.device_code, 1000000 + n.i, "
                    "'PAST-' || n.i, 250, 0, 'paid', 'closed' FROM n, (SELECT * FROM sales LIMIT "
                    "1) s"),
                {int64_t(pastSales)});
            // The PAST- filter leaves out the real sale, which already has its own line.
            s.execute(QStringLiteral(
                "INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total, "
                "item_status) "
                "SELECT lower(hex(randomblob(16))), sales.id, (SELECT product_id FROM sale_items "
                "LIMIT 1), "
                "1, 250, 250, 'completed' FROM sales WHERE sale_number LIKE 'PAST-%'"));
        }));
    }
};

// Five lines in the cart, the engine stores the sale, the cart is cleared.
void BM_CompletionRoad(benchmark::State& state) {
    SalesDatabase data(int(state.range(0)));
    SalesRepositoryImpl repo(*data.db, false);
    ProviderContainer container;
    ProviderSubscription keep =
        container.listen(posCartProvider, [](const CartState*, const CartState&) {});
    BusinessEntity business;
    business.id = data.business;
    business.blockSaleWhenOutOfStock = true;
    size_t round = 0;
    for (auto _ : state) {
        PosCart& cart = notifierOf(container, posCartProvider);
        // The window of five slides by one product a round and wraps: round 0 takes products 0 to
        // 4, round 18 takes 18, 19, 0, 1 and 2. With 20 products the five are always different.
        for (int i = 0; i < 5; ++i)
            cart.addProduct(data.products[(round + size_t(i)) % data.products.size()], true);
        ++round;
        const CartState now = container.read(posCartProvider);
        // The payment equals the cart's final total, so each sale is paid in full.
        const QString id = wait(
            repo.completeSale({.businessId = data.business,
                               .lines = now.lines(),
                               .payments = {{QStringLiteral("Cash"), now.finalTotal(business)}},
                               .enforceStock = true}));
        benchmark::DoNotOptimize(id);
        // Part of the timed work, and needed: without it the next round would add to this round's
        // lines.
        cart.clear();
    }
}
// A fixed count spares the library its trial runs, each of which would build the whole database
// again.
BENCHMARK(BM_CompletionRoad)
    ->MeasureProcessCPUTime()
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);

}  // namespace

// The time zone is pinned before anything else runs. QApplication and then the benchmark library
// each take their own flags out of argv, and the application object outlives all the runs.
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
