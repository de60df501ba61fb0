// completeSale of a 5-line cart on a shop with 20,000 products and 200,000 past sales,
// next to the same rows written with hand-written SQL in one transaction on a copy of
// the same file. Prints the medians of both and their ratios (goal: at most 1.5, well
// under 20 ms).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <stdexcept>

#include "bench_database.h"
#include "core/database/app_database.h"
#include "core/database/daos/sale_dao.h"
#include "core/database/device_numbering.h"
#include "core/utils/id_generator.h"
#include "core/utils/money_minor_units.h"

namespace {

constexpr int kCartLines = 5;
// Each benchmark runs this often; the closing ratios compare the medians, so one slow
// repetition (the machine is shared) cannot tip them.
constexpr int kRepetitions = 5;

struct Cart {
    std::vector<size_t> products;
    std::vector<int64_t> quantities;
    int64_t totalMinor = 0;
};

Cart nextCart(std::mt19937& random, const BenchDatabase& data) {
    Cart cart;
    std::set<size_t> chosen;
    while (chosen.size() < kCartLines) chosen.insert(random() % data.productIds.size());
    for (size_t p : chosen) {
        const int64_t quantity = 1 + int64_t(random() % 3);
        cart.products.push_back(p);
        cart.quantities.push_back(quantity);
        cart.totalMinor += data.priceMinor[p] * quantity;
    }
    return cart;
}

void BM_CompleteSale_Engine(benchmark::State& state) {
    const BenchDatabase& data = BenchDatabase::shared();
    const QString path = data.copyTo("engine.sqlite");
    auto preferences =
        std::make_shared<PreferencesStore>(QFileInfo(path).dir().filePath("engine_prefs.json"));
    preferences->setString(numberingDevicePreferenceKey(data.businessId), data.deviceId);
    AppDatabase db(path, preferences);
    SaleDao dao(db);
    db.run([](DbSession&) {}).waitForFinished();  // open the file before timing

    std::mt19937 random(11);
    for (auto _ : state) {
        const Cart cart = nextCart(random, data);
        std::vector<SaleLineDraft> lines;
        for (size_t i = 0; i < cart.products.size(); ++i) {
            lines.push_back({data.productIds[cart.products[i]], cart.quantities[i],
                             fromMinorUnits(data.priceMinor[cart.products[i]])});
        }
        QFuture<QString> sale =
            dao.completeSale({.businessId = data.businessId,
                              .lines = lines,
                              .payments = {{"Cash", fromMinorUnits(cart.totalMinor)}},
                              .itemStatus = KitchenItemStatus::completed,
                              .enforceStock = true});
        benchmark::DoNotOptimize(sale.result());
    }
    QCoreApplication::processEvents();
}

// The same reads and writes as the engine, as prepared statements on one connection.
class HandWrittenSale {
public:
    explicit HandWrittenSale(const QString& path) : owned_(true) {
        if (sqlite3_open(path.toUtf8().constData(), &db_) != SQLITE_OK) {
            throw std::runtime_error("cannot open");
        }
        prepareAll();
    }
    // On a connection someone else owns (the database worker's).
    explicit HandWrittenSale(sqlite3* db) : db_(db), owned_(false) { prepareAll(); }

    void prepareAll() {
        product_ = prepare("SELECT * FROM products WHERE id = ?");
        device_ = prepare("SELECT * FROM business_devices WHERE id = ?");
        sequence_ = prepare(
            "SELECT device_sequence FROM sales WHERE business_id = ? AND device_id = ? "
            "ORDER BY device_sequence DESC LIMIT 1");
        sale_ = prepare(
            "INSERT INTO sales (id, business_id, total_amount, discount_amount, "
            "service_charge_amount, tax_amount, final_amount, payment_method, created_at, "
            "user_id, device_id, device_code, device_sequence, sale_number, customer_id, "
            "sale_type, paid_amount, balance_amount, payment_status, order_status, table_name, "
            "table_number) VALUES (?, ?, ?, 0, 0, 0, ?, 'Cash', ?, NULL, ?, 'T1', ?, ?, NULL, "
            "'cash', ?, 0, 'paid', 'closed', NULL, NULL)");
        split_ = prepare(
            "INSERT INTO sale_payment_splits (id, sale_id, method_name, amount) "
            "VALUES (?, ?, 'Cash', ?)");
        item_ = prepare(
            "INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total, "
            "item_status) VALUES (?, ?, ?, ?, ?, ?, 'completed')");
        stock_ = prepare("UPDATE products SET stock_qty = ?, updated_at = ? WHERE id = ?");
        journal_ = prepare(
            "INSERT INTO stock_adjustments (id, business_id, product_id, quantity_delta, "
            "reason_code, note, created_at, user_id) VALUES (?, ?, ?, ?, 'pos_sale', ?, ?, NULL)");
    }
    ~HandWrittenSale() {
        for (sqlite3_stmt* s :
             {product_, device_, sequence_, sale_, split_, item_, stock_, journal_}) {
            sqlite3_finalize(s);
        }
        if (owned_) sqlite3_close(db_);
    }

    void write(const BenchDatabase& data, const Cart& cart) {
        exec("BEGIN");
        std::vector<int64_t> stock;
        for (size_t p : cart.products) {
            bindText(product_, 1, data.productIds[p]);
            if (sqlite3_step(product_) != SQLITE_ROW) throw std::runtime_error("no product");
            stock.push_back(sqlite3_column_int64(product_, 6));
            sqlite3_reset(product_);
        }
        bindText(device_, 1, data.deviceId);
        sqlite3_step(device_);
        sqlite3_reset(device_);
        bindText(sequence_, 1, data.businessId);
        bindText(sequence_, 2, data.deviceId);
        const int64_t sequence =
            (sqlite3_step(sequence_) == SQLITE_ROW ? sqlite3_column_int64(sequence_, 0) : 0) + 1;
        sqlite3_reset(sequence_);

        const int64_t now = QDateTime::currentSecsSinceEpoch();
        const QString saleId = generateUuid();
        const QString number = QStringLiteral("TM-T1-%1").arg(sequence, 5, 10, QLatin1Char('0'));
        bindText(sale_, 1, saleId);
        bindText(sale_, 2, data.businessId);
        sqlite3_bind_int64(sale_, 3, cart.totalMinor);
        sqlite3_bind_int64(sale_, 4, cart.totalMinor);
        sqlite3_bind_int64(sale_, 5, now);
        bindText(sale_, 6, data.deviceId);
        sqlite3_bind_int64(sale_, 7, sequence);
        bindText(sale_, 8, number);
        sqlite3_bind_int64(sale_, 9, cart.totalMinor);
        done(sale_);
        bindText(split_, 1, generateUuid());
        bindText(split_, 2, saleId);
        sqlite3_bind_int64(split_, 3, cart.totalMinor);
        done(split_);
        const QString note = QStringLiteral("Sale #") + number;
        for (size_t i = 0; i < cart.products.size(); ++i) {
            const QString& productId = data.productIds[cart.products[i]];
            const int64_t quantity = cart.quantities[i];
            const int64_t price = data.priceMinor[cart.products[i]];
            bindText(item_, 1, generateUuid());
            bindText(item_, 2, saleId);
            bindText(item_, 3, productId);
            sqlite3_bind_int64(item_, 4, quantity);
            sqlite3_bind_int64(item_, 5, price);
            sqlite3_bind_int64(item_, 6, price * quantity);
            done(item_);
            sqlite3_bind_int64(stock_, 1, stock[i] - quantity);
            sqlite3_bind_int64(stock_, 2, now);
            bindText(stock_, 3, productId);
            done(stock_);
            bindText(journal_, 1, generateUuid());
            bindText(journal_, 2, data.businessId);
            bindText(journal_, 3, productId);
            sqlite3_bind_int64(journal_, 4, -quantity);
            bindText(journal_, 5, note);
            sqlite3_bind_int64(journal_, 6, now);
            done(journal_);
        }
        exec("COMMIT");
    }

private:
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(db_));
        }
        return s;
    }
    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(db_));
        }
    }
    static void bindText(sqlite3_stmt* s, int i, const QString& value) {
        const QByteArray utf8 = value.toUtf8();
        sqlite3_bind_text(s, i, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
    }
    void done(sqlite3_stmt* s) {
        if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
        sqlite3_reset(s);
    }

    sqlite3* db_ = nullptr;
    bool owned_;
    sqlite3_stmt *product_, *device_, *sequence_, *sale_, *split_, *item_, *stock_, *journal_;
};

void BM_CompleteSale_HandWrittenSql(benchmark::State& state) {
    const BenchDatabase& data = BenchDatabase::shared();
    HandWrittenSale writer(data.copyTo("baseline.sqlite"));
    std::mt19937 random(11);
    for (auto _ : state) writer.write(data, nextCart(random, data));
}

// The same hand-written statements run as jobs on the app's database worker: the
// difference to the direct baseline is the cost of the thread hand-off alone.
void BM_CompleteSale_HandWrittenSqlOnWorker(benchmark::State& state) {
    const BenchDatabase& data = BenchDatabase::shared();
    const QString path = data.copyTo("worker.sqlite");
    AppDatabase db(path, std::make_shared<PreferencesStore>(path + ".json"));
    auto writer = std::make_shared<std::unique_ptr<HandWrittenSale>>();
    db.run([writer](DbSession& s) {
          *writer = std::make_unique<HandWrittenSale>(s.connection().handle());
      }).waitForFinished();
    std::mt19937 random(11);
    for (auto _ : state) {
        const Cart cart = nextCart(random, data);
        db.run([writer, &data, cart](DbSession&) {
              (*writer)->write(data, cart);
          }).waitForFinished();
    }
    db.run([writer](DbSession&) { writer->reset(); }).waitForFinished();
}

BENCHMARK(BM_CompleteSale_Engine)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinWarmUpTime(0.5)
    ->MinTime(1)
    ->Repetitions(kRepetitions);
BENCHMARK(BM_CompleteSale_HandWrittenSql)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinWarmUpTime(0.5)
    ->MinTime(1)
    ->Repetitions(kRepetitions);
BENCHMARK(BM_CompleteSale_HandWrittenSqlOnWorker)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinWarmUpTime(0.5)
    ->MinTime(1)
    ->Repetitions(kRepetitions);

// Keeps each benchmark's median wall and process CPU time per iteration for the closing
// ratios; a run of one repetition (no aggregates) keeps its only times.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Times {
        double wall = 0;
        double cpu = 0;
        bool median = false;
    };
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            Times& times = medians[run.run_name.function_name];
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && !times.median)) {
                times = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime(), median};
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, Times> medians;
};

void printRatio(const std::map<std::string, RatioReporter::Times>& medians, const char* label,
                const std::string& engineName, const std::string& baselineName) {
    const auto engine = medians.find(engineName);
    const auto baseline = medians.find(baselineName);
    if (engine == medians.end() || baseline == medians.end()) return;
    const RatioReporter::Times& e = engine->second;
    const RatioReporter::Times& b = baseline->second;
    if (b.wall <= 0 || b.cpu <= 0) return;
    std::printf(
        "completeSale against %s (medians): wall %.3f / %.3f ms, ratio %.2f; "
        "process CPU %.3f / %.3f ms, ratio %.2f\n",
        label, e.wall, b.wall, e.wall / b.wall, e.cpu, b.cpu, e.cpu / b.cpu);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatio(reporter.medians, "hand-written SQL", "BM_CompleteSale_Engine",
               "BM_CompleteSale_HandWrittenSql");
    printRatio(reporter.medians, "hand-written SQL on the database worker",
               "BM_CompleteSale_Engine", "BM_CompleteSale_HandWrittenSqlOnWorker");
    benchmark::Shutdown();
    return 0;
}
