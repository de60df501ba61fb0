// completeSale of a 5-line cart on a shop with 20,000 products and 200,000 past sales,
// next to the same rows written with hand-written SQL in one transaction on a copy of
// the same file. The engine and its floor are timed in turns, sale by sale, so whatever else
// the machine does falls on both alike; prints the medians of both and their ratios (goal:
// at most 1.5, well under 20 ms).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <random>
#include <set>
#include <stdexcept>

#include "../perf/bench_files.h"
#include "bench_database.h"
#include "core/database/app_database.h"
#include "core/database/daos/sale_dao.h"
#include "core/database/device_numbering.h"
#include "core/utils/id_generator.h"
#include "core/utils/money_minor_units.h"

namespace {

constexpr int kCartLines = 5;

// The products are indexes into the product vectors of BenchDatabase, and quantities[i] belongs to
// products[i].
struct Cart {
    std::vector<size_t> products;
    std::vector<int64_t> quantities;
    int64_t totalMinor = 0;
};

// Draws into a set until it holds kCartLines different indexes, so the data needs at least that
// many products. The lines must be distinct because HandWrittenSale reads all stock before it
// writes any: with stock 100 and the same product on two lines of 2, both would write 98 instead
// of ending at 96. The set also puts the lines in ascending index order.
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

// The device's numbering preference, so that the engine numbers its sales as device T1.
std::shared_ptr<PreferencesStore> numberedPreferences(const BenchDatabase& data,
                                                      const QString& path) {
    // The file lies beside the database copy, so it belongs to the temporary folder.
    auto preferences =
        std::make_shared<PreferencesStore>(QFileInfo(path).dir().filePath("engine_prefs.json"));
    preferences->setString(numberingDevicePreferenceKey(data.businessId), data.deviceId);
    return preferences;
}

// The app's sale engine on its own copy of the shop.
class EngineTill {
public:
    explicit EngineTill(const BenchDatabase& data)
        : data_(data),
          path_(data.copyTo("engine.sqlite")),
          db_(path_, numberedPreferences(data, path_)),
          dao_(db_) {
        db_.run([](DbSession&) {}).waitForFinished();  // open the file before timing
    }
    // Runs before the members are destroyed, so events still queued for this thread are handled
    // while the database and the DAO exist.
    ~EngineTill() { QCoreApplication::processEvents(); }

    // Building the drafts is part of the measured time, just as binding the values is on the
    // floor's side.
    void sell(const Cart& cart) {
        std::vector<SaleLineDraft> lines;
        for (size_t i = 0; i < cart.products.size(); ++i) {
            lines.push_back({data_.productIds[cart.products[i]], cart.quantities[i],
                             fromMinorUnits(data_.priceMinor[cart.products[i]])});
        }
        // One cash payment of exactly the cart's total leaves no balance, which matches the fixed
        // paid columns of the hand-written insert.
        QFuture<QString> sale =
            dao_.completeSale({.businessId = data_.businessId,
                               .lines = lines,
                               .payments = {{"Cash", fromMinorUnits(cart.totalMinor)}},
                               .itemStatus = KitchenItemStatus::completed,
                               .enforceStock = true});
        // result() blocks until the sale is finished, so the measured time covers the whole job
        // and not just queueing it.
        benchmark::DoNotOptimize(sale.result());
    }

private:
    // The order of these members matters: path_ must be ready before db_ opens it, and dao_ refers
    // to db_. Destruction runs the other way, so the DAO goes before its database.
    const BenchDatabase& data_;
    QString path_;
    AppDatabase db_;
    SaleDao dao_;
};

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

    // Prepares everything once at construction, so parsing and planning the SQL stay out of the
    // timed writes. db_ must already be open.
    void prepareAll() {
        product_ = prepare("SELECT * FROM products WHERE id = ?");
        device_ = prepare("SELECT * FROM business_devices WHERE id = ?");
        // Finds the device's highest sequence so far; write() adds one to it.
        sequence_ = prepare(
            "SELECT device_sequence FROM sales WHERE business_id = ? AND device_id = ? "
            "ORDER BY device_sequence DESC LIMIT 1");
        // The literals describe a closed, fully paid cash sale without discount, charge, tax,
        // customer or table. Only the values that differ from sale to sale are parameters.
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
    // The statements are finalized in either mode, and before the close, because sqlite3_close
    // refuses a connection that still has some. A borrowed connection is left open for its owner.
    ~HandWrittenSale() {
        for (sqlite3_stmt* s :
             {product_, device_, sequence_, sale_, split_, item_, stock_, journal_}) {
            sqlite3_finalize(s);
        }
        if (owned_) sqlite3_close(db_);
    }

    // Writes one sale as a single transaction: it reads the products, the device and the last
    // sequence, then inserts the sale, its split and, for each line, the item, the new stock and a
    // journal row. It issues its own BEGIN, so the connection must not be in a transaction
    // already.
    void write(const BenchDatabase& data, const Cart& cart) {
        exec("BEGIN");
        // Holds the stock before the sale, in the same order as the cart's lines.
        std::vector<int64_t> stock;
        for (size_t p : cart.products) {
            bindText(product_, 1, data.productIds[p]);
            if (sqlite3_step(product_) != SQLITE_ROW) throw std::runtime_error("no product");
            // Column 6, counted from zero, is used as the stock quantity. With SELECT * this
            // depends on the column order of the products table, so a schema change ahead of that
            // column must be followed here.
            stock.push_back(sqlite3_column_int64(product_, 6));
            // The step stopped on a row, so the statement is still active; without the reset the
            // next bind would fail with SQLITE_MISUSE.
            sqlite3_reset(product_);
        }
        bindText(device_, 1, data.deviceId);
        // The row is not used; the read is there so that the floor does the same work as the
        // engine.
        sqlite3_step(device_);
        sqlite3_reset(device_);
        bindText(sequence_, 1, data.businessId);
        bindText(sequence_, 2, data.deviceId);
        // On a fresh copy the highest sequence is 200000, so the first sale gets 200001. A device
        // without sales would start at 0 + 1 = 1.
        const int64_t sequence =
            (sqlite3_step(sequence_) == SQLITE_ROW ? sqlite3_column_int64(sequence_, 0) : 0) + 1;
        sqlite3_reset(sequence_);

        // A single timestamp serves the sale, the stock updates and the journal rows.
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
            // Stores an absolute value worked out from the earlier read, for example 1000000000 -
            // 3 = 999999997. That holds because the read is in the same transaction and each
            // product occurs once in the cart.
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
        // Committing is part of the timed call, so the cost of making the sale durable counts
        // towards the floor.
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
    // Callers pass temporaries such as a new id, and the UTF-8 bytes are local too, so SQLite has
    // to copy them.
    static void bindText(sqlite3_stmt* s, int i, const QString& value) {
        const QByteArray utf8 = value.toUtf8();
        sqlite3_bind_text(s, i, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
    }
    // For statements that return no rows. The reset keeps the old bindings, so write() has to bind
    // every parameter again for each row.
    void done(sqlite3_stmt* s) {
        if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
        sqlite3_reset(s);
    }

    sqlite3* db_ = nullptr;
    // True only when this object opened the connection itself, and so has to close it.
    bool owned_;
    sqlite3_stmt *product_, *device_, *sequence_, *sale_, *split_, *item_, *stock_, *journal_;
};

// The same hand-written statements run as jobs on the app's database worker: the
// difference to the direct floor is the cost of the thread hand-off alone.
class WorkerFloor {
public:
    explicit WorkerFloor(const BenchDatabase& data)
        : data_(data),
          path_(data.copyTo("worker.sqlite")),
          db_(path_, std::make_shared<PreferencesStore>(path_ + ".json")),
          writer_(std::make_shared<std::unique_ptr<HandWrittenSale>>()) {
        // The writer is created inside a job because its statements belong to the worker's
        // connection. The shared pointer around the unique one lets every job reach the same slot
        // and keeps the lambdas copyable.
        db_.run([writer = writer_](DbSession& s) {
               *writer = std::make_unique<HandWrittenSale>(s.connection().handle());
           })
            .waitForFinished();
    }
    ~WorkerFloor() {
        // Finalizes the statements in a job on the worker while the connection is still open; db_
        // is destroyed only after this body.
        db_.run([writer = writer_](DbSession&) { writer->reset(); }).waitForFinished();
    }

    // Has the same signature as HandWrittenSale::write, so engineBesideFloor takes either floor.
    // The data argument is ignored in favour of data_, and waiting for the job makes the hand-off
    // there and back part of the time.
    void write(const BenchDatabase&, const Cart& cart) {
        db_.run([writer = writer_, &data = data_, cart](DbSession&) {
               (*writer)->write(data, cart);
           })
            .waitForFinished();
    }

private:
    const BenchDatabase& data_;
    QString path_;
    AppDatabase db_;
    std::shared_ptr<std::unique_ptr<HandWrittenSale>> writer_;
};

// The two can differ either way: waiting for the disk raises only the wall time, while threads
// working at once can push the CPU time above it.
struct Sample {
    double wallMs = 0;
    double cpuMs = 0;
};

// The wall time and the process's CPU time (every thread: the database worker's too).
template <class F>
Sample timed(F&& work) {
    timespec cpuStart{}, cpuEnd{};
    // The CPU clock is read outside the two wall readings, so its interval encloses the wall
    // interval.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuStart);
    const auto wallStart = std::chrono::steady_clock::now();
    work();
    const auto wallEnd = std::chrono::steady_clock::now();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuEnd);
    // The nanosecond difference may be negative and still adds up: from 2 s 900,000,000 ns to 3 s
    // 100,000,000 ns gives 1000 - 800 = 200 ms.
    return {std::chrono::duration<double, std::milli>(wallEnd - wallStart).count(),
            (cpuEnd.tv_sec - cpuStart.tv_sec) * 1e3 + (cpuEnd.tv_nsec - cpuStart.tv_nsec) / 1e6};
}

// Takes a copy, so sorting leaves the caller's samples in order. An even count averages the middle
// pair: 1, 2, 4, 10 gives 3. No samples give 0.
double medianOf(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// One sale of the same cart on the engine and on the floor per turn, the engine first on even
// turns and the floor first on odd ones. The benchmark's time is the engine's; the counters
// hold the medians of both and their ratios.
template <class Floor>
void engineBesideFloor(benchmark::State& state, Floor& floor) {
    const BenchDatabase& data = BenchDatabase::shared();
    // The library may call this function several times, for warm-up and while it looks for an
    // iteration count. Each call starts the engine on a fresh copy, and this setup lies outside
    // the timed calls.
    EngineTill engine(data);
    // The fixed seed gives every call the same series of carts, so both benchmarks sell the same
    // goods.
    std::mt19937 random(11);
    std::vector<double> engineWall, engineCpu, floorWall, floorCpu;
    int turn = 0;
    for (auto _ : state) {
        // Both sides sell this one cart, each on its own file, so neither sees the other's stock
        // changes or sequence numbers.
        const Cart cart = nextCart(random, data);
        Sample e, f;
        if (turn++ % 2 == 0) {
            e = timed([&] { engine.sell(cart); });
            f = timed([&] { floor.write(data, cart); });
        } else {
            f = timed([&] { floor.write(data, cart); });
            e = timed([&] { engine.sell(cart); });
        }
        // Manual time is in seconds, so 3.5 ms is passed as 0.0035. The floor's share of the turn
        // is not counted.
        state.SetIterationTime(e.wallMs / 1e3);
        engineWall.push_back(e.wallMs);
        engineCpu.push_back(e.cpuMs);
        floorWall.push_back(f.wallMs);
        floorCpu.push_back(f.cpuMs);
    }
    const double ew = medianOf(engineWall), ec = medianOf(engineCpu);
    const double fw = medianOf(floorWall), fc = medianOf(floorCpu);
    state.counters["engine_ms"] = ew;
    state.counters["floor_ms"] = fw;
    // This is the ratio of the two medians, not the median of the ratios per turn; it is 0 when
    // there is no floor time to divide by.
    state.counters["ratio"] = fw > 0 ? ew / fw : 0;
    state.counters["engine_cpu_ms"] = ec;
    state.counters["floor_cpu_ms"] = fc;
    state.counters["cpu_ratio"] = fc > 0 ? ec / fc : 0;
}

void BM_CompleteSale_AgainstHandWrittenSql(benchmark::State& state) {
    // The file name must differ from the engine's, because copyTo replaces any earlier copy of the
    // same name.
    HandWrittenSale floor(BenchDatabase::shared().copyTo("baseline.sqlite"));
    engineBesideFloor(state, floor);
}

void BM_CompleteSale_AgainstHandWrittenSqlOnWorker(benchmark::State& state) {
    WorkerFloor floor(BenchDatabase::shared());
    engineBesideFloor(state, floor);
}

// Runs a warm-up of at least half a second first, then measures until the engine's own time adds
// up to 2 seconds. The real duration is longer, since the floor's sales come on top.
BENCHMARK(BM_CompleteSale_AgainstHandWrittenSql)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5)
    ->MinTime(2);
BENCHMARK(BM_CompleteSale_AgainstHandWrittenSqlOnWorker)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5)
    ->MinTime(2);

// Keeps each benchmark's last counters (those of its measured run) for the closing lines.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // The key is the bare function name without the suffixes the library adds for options
            // such as the minimum time, so main can look it up by that name. A run that failed
            // leaves no entry of its own.
            if (!run.error_occurred) counters[run.run_name.function_name] = run.counters;
        }
        // The base class still prints the usual console table.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, benchmark::UserCounters> counters;
};

void printRatio(const RatioReporter& reporter, const char* label, const std::string& name) {
    const auto found = reporter.counters.find(name);
    // A benchmark left out by the command line filter, or one that failed, has no entry and gets
    // no closing line.
    if (found == reporter.counters.end()) return;
    const benchmark::UserCounters& c = found->second;
    const auto at = [&c](const char* key) {
        const auto it = c.find(key);
        // A counter that was not recorded prints as 0 instead of stopping the report.
        return it == c.end() ? 0.0 : double(it->second.value);
    };
    std::printf(
        "completeSale against %s (medians, timed in turns): wall %.3f / %.3f ms, ratio %.2f; "
        "process CPU %.3f / %.3f ms, ratio %.2f\n",
        label, at("engine_ms"), at("floor_ms"), at("ratio"), at("engine_cpu_ms"),
        at("floor_cpu_ms"), at("cpu_ratio"));
}

}  // namespace

int main(int argc, char** argv) {
    // Must exist before the benchmarks run, because EngineTill handles Qt events when it is
    // destroyed.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench_files::announce();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match the benchmark functions exactly; after a rename the closing line would
    // vanish without an error.
    printRatio(reporter, "hand-written SQL", "BM_CompleteSale_AgainstHandWrittenSql");
    printRatio(reporter, "hand-written SQL on the database worker",
               "BM_CompleteSale_AgainstHandWrittenSqlOnWorker");
    benchmark::Shutdown();
    return 0;
}
