// The register screen over 2,000, 20,000 and 100,000 products on a real database file, shown
// offscreen, each figure beside its floor in the same run: reading every product (the
// repository, beside the same statement in plain SQLite on the same file), the register
// ready again after a sale (beside the sale alone), the first open until the first screen of
// cards is painted (beside its first page in plain SQLite and a paint, in turns), a
// tap until the cart shows the line, and a keystroke in the search with its paint (beside the
// paint alone). Wall-clock times; the database worker and the UI thread both take part. The
// product list is warm (read before) except in the first open, which starts from a new
// database over a copy of the file this process has never read, and a new container. Add
// items (the restaurant's screen that adds to an open order) over the same shop: its open
// and a keystroke with its paint, each beside its floor.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "../perf/bench_files.h"
#include "../perf/bench_waits.h"
#include "../perf/paired_timing.h"
#include "core/config/app_config.h"
#include "core/database/app_database.h"
#include "core/database/schema/local_date_times.h"
#include "core/providers/app_config_provider.h"
#include "core/providers/database_provider.h"
#include "core/providers/preferences_store_provider.h"
#include "core/storage/preferences_store.h"
#include "core/utils/id_generator.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/products/data/repositories/product_repository_impl.h"
#include "features/products/domain/catalogue_model.h"
#include "features/products/domain/product_grid_model.h"
#include "features/products/providers/products_stream_provider.h"
#include "features/restaurant/presentation/add_order_items_screen.h"
#include "features/sales/data/repositories/sales_repository_impl.h"
#include "features/sales/domain/cart/pos_cart.h"
#include "features/sales/domain/entities/sale_entity.h"
#include "features/sales/presentation/register/cart_panel.h"
#include "features/sales/presentation/register/pos_screen.h"
#include "features/sales/presentation/register/product_grid.h"
#include "register_shop.h"
#include "shared/barcode_feedback_sounds.h"
#include "shared/card_grid_view.h"
#include "shared/ui_motion.h"
#include "support/temp_dir.h"

namespace {

using register_shop::await;
using register_shop::Catalogue;
using register_shop::catalogue;
using register_shop::readFirstPagePlain;
using register_shop::Register;
using register_shop::UnreadCopy;

constexpr int kSizes[] = {2000, 20000, 100000};

void sizes(benchmark::internal::Benchmark* b) {
    for (int n : kSizes) b->Arg(n);
    b->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

// Every product of the business as the register receives it: the first delivery of the
// products' live list, read on the database worker and handed to the UI thread.
void BM_AllProductsRepository(benchmark::State& state) {
    Catalogue& c = catalogue(int(state.range(0)));
    ProductRepositoryImpl repo(c.db);
    for (auto _ : state) {
        std::optional<ProductList> received;
        StreamSubscription live =
            repo.watchByBusiness(c.business).listen([&received](const ProductList& products) {
                received = products;
            });
        if (!pumpUntil([&] { return received.has_value(); })) {
            state.SkipWithError("the list never came");
            break;
        }
        benchmark::DoNotOptimize(received->size());
    }
}
BENCHMARK(BM_AllProductsRepository)->Apply(sizes)->Iterations(5);

// Floor: the repository's statement in plain SQLite on the same file, every column read
// into a record of its own.
void BM_AllProductsPlainSqlite(benchmark::State& state) {
    Catalogue& c = catalogue(int(state.range(0)));
    sqlite3* db = nullptr;
    sqlite3_open_v2(c.path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // As a hand-written reader would: texts and integers by column, NULLs left empty.
    struct Row {
        std::string texts[9];
        int64_t integers[8] = {};
    };
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT * FROM products NOT INDEXED WHERE business_id = ? ORDER BY "
                           "rowid",
                           -1, &st, nullptr);
        const QByteArray business = c.business.toUtf8();
        sqlite3_bind_text(st, 1, business.constData(), -1, SQLITE_STATIC);
        std::vector<Row> rows;
        const int columns = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            Row r;
            int texts = 0;
            int integers = 0;
            for (int i = 0; i < columns; ++i) {
                switch (sqlite3_column_type(st, i)) {
                    case SQLITE_INTEGER:
                        if (integers < 8) r.integers[integers++] = sqlite3_column_int64(st, i);
                        break;
                    case SQLITE_TEXT:
                        if (texts < 9) {
                            r.texts[texts++].assign(
                                reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                size_t(sqlite3_column_bytes(st, i)));
                        }
                        break;
                    default:
                        break;
                }
            }
            rows.push_back(std::move(r));
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_AllProductsPlainSqlite)->Apply(sizes)->Iterations(5);

int stockShown(Register& r, const QString& productId) {
    ProductGridModel* model = r.screen->productModel();
    for (int row = 0; row < std::min(model->rowCount(), 64); ++row) {
        if (model->productAt(row).id == productId) return int(model->productAt(row).stockQty);
    }
    return -1;
}

// A sale of two of the first cards' products, until their cards show the new stock.
void BM_RegisterReadyAfterSale(benchmark::State& state) {
    Catalogue& c = catalogue(int(state.range(0)));
    Register r(c);
    pumpUntil([&] { return r.gridShown(int(c.productIds.size())); });
    SalesRepositoryImpl sales(*c.db, false);
    int round = 0;
    for (auto _ : state) {
        const QString a = c.productIds[round % 20];
        const QString b = c.productIds[20 + round % 20];
        ++round;
        const int before = stockShown(r, a);
        await(sales.completeSale({.businessId = c.business,
                                  .lines = {{a, "A", 1.0, 1}, {b, "B", 1.0, 1}},
                                  .payments = {{QStringLiteral("Cash"), 2.0}},
                                  .enforceStock = true}));
        if (!pumpUntil([&] { return stockShown(r, a) == before - 1; })) {
            state.SkipWithError("the card never showed the sale");
            break;
        }
        r.screen->productGrid()->viewport()->repaint();
    }
}
BENCHMARK(BM_RegisterReadyAfterSale)->Apply(sizes)->Iterations(20);

// Floor: the same sale alone.
void BM_RegisterSaleAlone(benchmark::State& state) {
    Catalogue& c = catalogue(int(state.range(0)));
    SalesRepositoryImpl sales(*c.db, false);
    int round = 0;
    for (auto _ : state) {
        const QString a = c.productIds[40 + round % 20];
        const QString b = c.productIds[60 + round % 20];
        ++round;
        await(sales.completeSale({.businessId = c.business,
                                  .lines = {{a, "A", 1.0, 1}, {b, "B", 1.0, 1}},
                                  .payments = {{QStringLiteral("Cash"), 2.0}},
                                  .enforceStock = true}));
    }
}
BENCHMARK(BM_RegisterSaleAlone)->Apply(sizes)->Iterations(20);

// The register's first open after a start: a new database over a file not read before by
// this process (neither its pages nor its schema in any connection's cache) and a new
// container, until the first screen of cards is painted. Its floor, in turns: a new plain
// SQLite connection on another such copy reading the same first page, and the grid of a
// register already open painted. The counters add the open until every product is in and
// searchable (whole_list_ms), whose floor is BM_AllProductsPlainSqlite. Each turn waits,
// untimed, for the register before it to have read everything and closed its file.
void BM_RegisterFirstOpenToPaintedGrid(benchmark::State& state) {
    Catalogue& c = catalogue(int(state.range(0)));
    const int all = int(c.productIds.size());
    Register shown(c);
    pumpUntil([&] { return shown.gridShown(all); });
    std::vector<double> opens;
    std::vector<double> wholes;
    // Until its first cards are painted; then, untimed, until every product is in, and closed.
    const auto open = [&](const QString& file) {
        const auto start = std::chrono::steady_clock::now();
        auto db = std::make_shared<AppDatabase>(file, c.prefs);
        auto r = std::make_unique<Register>([&] {
            auto shared = db;
            auto keptPrefs = c.prefs;
            return std::vector<ProviderOverride>{
                preferencesStoreProvider.overrideWithValue(c.prefs),
                appConfigProvider.overrideWithValue(AppConfig::retail()),
                databaseProvider.overrideWith([shared](Ref&) { return shared; }),
                authSessionProvider.overrideWith([keptPrefs] {
                    return std::make_unique<AuthSessionNotifier>(nullptr, keptPrefs);
                })};
        }());
        if (!pumpUntil([&] {
                return r->screen->productModel()->rowCount() > 0 &&
                       r->screen->productGrid()->isVisible();
            })) {
            return false;
        }
        r->screen->repaint();
        opens.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!pumpUntil([&] { return r->gridShown(all); })) return false;
        wholes.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        r.reset();
        pumpUntil([&] { return db.use_count() == 1; });
        db->close();
        // And the work the register left on its index pool, so none of it runs into the next
        // turn.
        CatalogueModel::indexPool().waitForDone();
        return true;
    };
    // The copies take what the shop's file holds now, the sales of the benchmarks before too.
    await(c.db->run([](DbSession&) {}));
    openTurnsAgainstThePlainRead(state, c, shown, QStringLiteral("open"), opens, open,
                                 "the grid never came");
    state.counters["whole_list_ms"] = paired_timing::medianOf(wholes) * 1e3;
}
BENCHMARK(BM_RegisterFirstOpenToPaintedGrid)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Arg(kSizes[2])
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A tap on the first card until the side cart shows its line, painted.
void BM_TapUntilTheCartShowsIt(benchmark::State& state) {
    Catalogue& c = catalogue(int(state.range(0)));
    Register r(c);
    pumpUntil([&] { return r.gridShown(int(c.productIds.size())); });
    ProductGridView* grid = r.screen->productGrid();
    const QPoint first = grid->visualRect(r.screen->productModel()->index(0)).center();
    for (auto _ : state) {
        const int64_t before = r.container.read(posCartProvider).itemCount();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, first);
        if (!pumpUntil([&] { return r.container.read(posCartProvider).itemCount() > before; })) {
            state.SkipWithError("the tap added nothing");
            break;
        }
        r.screen->sideCartPanel()->repaint();
    }
}
BENCHMARK(BM_TapUntilTheCartShowsIt)->Apply(sizes)->Iterations(30);

const QStringList kTyped = {QStringLiteral("t"),
                            QStringLiteral("te"),
                            QStringLiteral("tea"),
                            QStringLiteral("tea 1"),
                            QStringLiteral("sku-01"),
                            QStringLiteral("green"),
                            QString()};

// One keystroke in the search: its handler, the grid narrowed and painted.
void BM_SearchKeystrokeAndPaint(benchmark::State& state) {
    Catalogue& c = catalogue(int(state.range(0)));
    Register r(c);
    pumpUntil([&] { return r.gridShown(int(c.productIds.size())); });
    size_t i = 0;
    for (auto _ : state) {
        r.screen->searchField()->setText(kTyped[qsizetype(i++ % size_t(kTyped.size()))]);
        r.screen->productGrid()->viewport()->repaint();
    }
}
BENCHMARK(BM_SearchKeystrokeAndPaint)->Apply(sizes)->Iterations(70);

// Floor: the grid's paint alone.
void BM_GridRepaintAlone(benchmark::State& state) {
    Catalogue& c = catalogue(int(state.range(0)));
    Register r(c);
    pumpUntil([&] { return r.gridShown(int(c.productIds.size())); });
    for (auto _ : state) r.screen->productGrid()->viewport()->repaint();
}
BENCHMARK(BM_GridRepaintAlone)->Apply(sizes)->Iterations(70);

// Add items over the same shop: a new screen (a new container, so the list is read again
// from the open file) until its first cards are painted, beside its floor in turns: every
// product read in plain SQLite, as BM_AllProductsPlainSqlite, and the grid of an add-items
// screen already open painted.
struct AddItems {
    ProviderContainer container;
    std::unique_ptr<AddOrderItemsScreen> screen;

    explicit AddItems(Catalogue& c) : container(c.overrides) {
        BusinessEntity business;
        business.id = c.business;
        business.name = QStringLiteral("Corner Shop");
        business.currency = QStringLiteral("USD");
        business.blockSaleWhenOutOfStock = true;
        SaleEntity sale;
        sale.id = generateUuid();
        sale.saleNumber = QStringLiteral("TM-T1-00001");
        sale.businessId = c.business;
        screen = std::make_unique<AddOrderItemsScreen>(container, business, sale);
        screen->resize(1280, 800);
        screen->show();
    }
    bool painted() const {
        return screen->productModel()->rowCount() > 0 && screen->productGrid()->isVisible();
    }
    bool complete(int rows) const {
        return screen->catalogue()->isComplete() && screen->productModel()->rowCount() == rows;
    }
};

void readAllPlain(sqlite3* db, const QString& business) {
    const QByteArray id = business.toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT * FROM products NOT INDEXED WHERE business_id = ? ORDER BY rowid",
                       -1, &st, nullptr);
    sqlite3_bind_text(st, 1, id.constData(), -1, SQLITE_STATIC);
    std::vector<std::string> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            if (const unsigned char* text = sqlite3_column_text(st, i)) {
                row.append(reinterpret_cast<const char*>(text),
                           size_t(sqlite3_column_bytes(st, i)));
            }
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(rows);
}

void BM_AddItemsOpenToPaintedGrid(benchmark::State& state) {
    Catalogue& c = catalogue(int(state.range(0)));
    const int all = int(c.productIds.size());
    AddItems shown(c);
    pumpUntil([&] { return shown.complete(all); });
    sqlite3* plain = nullptr;
    sqlite3_open_v2(c.path.toUtf8().constData(), &plain, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<AddItems> opened;
    bool failed = false;
    paired_timing::run(
        state,
        [&](int) {
            opened = std::make_unique<AddItems>(c);
            if (!pumpUntil([&] { return opened->painted(); })) failed = true;
            opened->screen->repaint();
        },
        [&](int) {
            readAllPlain(plain, c.business);
            shown.screen->productGrid()->viewport()->repaint();
        },
        [&](int) {
            // The screen before has read everything and is gone: the database is idle.
            if (opened) pumpUntil([&] { return opened->complete(all); });
            opened.reset();
            QCoreApplication::processEvents();
        });
    if (opened) pumpUntil([&] { return opened->complete(all); });
    opened.reset();
    sqlite3_close(plain);
    if (failed) state.SkipWithError("the grid never came");
}
BENCHMARK(BM_AddItemsOpenToPaintedGrid)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Arg(kSizes[2])
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One keystroke in add items' search: its handler, the grid narrowed and painted; beside it,
// in turns, the same grid's paint alone.
void BM_AddItemsKeystrokeAndPaint(benchmark::State& state) {
    Catalogue& c = catalogue(int(state.range(0)));
    AddItems r(c);
    pumpUntil([&] { return r.complete(int(c.productIds.size())); });
    QWidget* viewport = r.screen->productGrid()->viewport();
    size_t i = 0;
    paired_timing::run(
        state,
        [&](int) {
            r.screen->searchField()->setText(kTyped[qsizetype(i++ % size_t(kTyped.size()))]);
            viewport->repaint();
        },
        [&](int) { viewport->repaint(); });
}
BENCHMARK(BM_AddItemsKeystrokeAndPaint)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Arg(kSizes[2])
    ->Iterations(70)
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
