/*
 * Fills a template SQLite file with one business, its products and its past sales, then hands out
 * copies of it. The app's database class first creates the schema, and a raw SQLite connection
 * then inserts all rows in one transaction. Product ids and prices are also kept in memory in
 * insertion order, so a product is addressed by its index there and no benchmark has to read them
 * back. The template is built on the first call for the shared data, and the copies are placed in
 * its folder.
 */
#include "bench_database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>

#include "../perf/bench_files.h"
#include "core/database/app_database.h"
#include "core/utils/id_generator.h"

namespace {

constexpr int kProducts = 20000;
constexpr int kSales = 200000;
// Base time in seconds: every seeded row that carries a creation time uses this value or an offset
// from it.
constexpr int64_t kStart = 1700000000;

// One prepared insert that is used for many rows. The binders return the statement itself, so a
// row reads as one chain ending in run(). Bindings survive the reset in run(), so a parameter left
// out of a later chain would silently repeat the previous row's value.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(db));
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement& text(int i, const QString& value) {
        const QByteArray utf8 = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because utf8 is gone
        // when this function returns.
        sqlite3_bind_text(stmt_, i, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& integer(int i, int64_t value) {
        sqlite3_bind_int64(stmt_, i, value);
        return *this;
    }
    // Suits only statements that return no rows: a SELECT that yields a row would end in the
    // throw. The reset makes the statement ready for the next row's bindings.
    void run() {
        if (sqlite3_step(stmt_) != SQLITE_DONE) {
            throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(stmt_)));
        }
        sqlite3_reset(stmt_);
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

void exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(db));
    }
}

BenchDatabase build() {
    // Static, so the folder outlives this function and is removed with the template and the copies
    // when the process exits.
    static QTemporaryDir dir{bench_files::folder() + QStringLiteral("/sale-engine-bench-XXXXXX")};
    BenchDatabase data;
    data.templatePath = dir.filePath("template.sqlite");
    {
        // The app's own creation step makes the schema at its current version.
        auto preferences = std::make_shared<PreferencesStore>(dir.filePath("unused.json"));
        AppDatabase db(data.templatePath, preferences);
        // Waiting for an empty job makes sure the schema exists before the raw connection below
        // opens the same file. The block destroys the AppDatabase first.
        db.run([](DbSession&) {}).waitForFinished();
    }
    std::fprintf(stderr, "building %d products and %d sales in %s ...\n", kProducts, kSales,
                 qPrintable(dir.path()));

    sqlite3* db = nullptr;
    sqlite3_open(data.templatePath.toUtf8().constData(), &db);
    // A single transaction covers the whole fill; otherwise every insert would commit on its own,
    // far too slow for this many rows.
    exec(db, "BEGIN");
    data.businessId = generateUuid();
    data.deviceId = generateUuid();
    Statement business(
        db,
        "INSERT INTO businesses (id, name, created_at, block_sale_when_out_of_stock) "
        "VALUES (?, 'Bench Market', ?, 1)");
    business.text(1, data.businessId).integer(2, kStart).run();
    Statement device(db,
                     "INSERT INTO business_devices (id, business_id, device_code, created_at) "
                     "VALUES (?, ?, 'T1', ?)");
    device.text(1, data.deviceId).text(2, data.businessId).integer(3, kStart).run();

    // The fixed seed, with plain remainders instead of library distributions, repeats the same
    // prices, line counts and quantities in each run.
    std::mt19937 random(7);
    // The huge stock keeps benchmark sales from running out while sales without stock are blocked.
    // The seeded sales below add journal rows but do not lower it.
    Statement product(db,
                      "INSERT INTO products (id, business_id, name, price, cost_price, stock_qty, "
                      "sku, tracks_stock, created_at, updated_at) "
                      "VALUES (?, ?, ?, ?, ?, 1000000000, ?, 1, ?, ?)");
    for (int i = 0; i < kProducts; ++i) {
        const QString id = generateUuid();
        // Gives 50 to 5049 minor units; the cost is half of it rounded down, so 51 gives 25.
        const int64_t price = 50 + int64_t(random() % 5000);
        product.text(1, id)
            .text(2, data.businessId)
            .text(3, QStringLiteral("Product %1").arg(i))
            .integer(4, price)
            .integer(5, price / 2)
            .text(6, QStringLiteral("SKU-%1").arg(i, 6, 10, QLatin1Char('0')))
            .integer(7, kStart)
            .integer(8, kStart)
            .run();
        data.productIds.push_back(id);
        data.priceMinor.push_back(price);
    }

    Statement sale(db,
                   "INSERT INTO sales (id, business_id, total_amount, final_amount, "
                   "payment_method, created_at, device_id, device_code, device_sequence, "
                   "sale_number, paid_amount) VALUES (?, ?, ?, ?, 'Cash', ?, ?, 'T1', ?, ?, ?)");
    Statement split(db,
                    "INSERT INTO sale_payment_splits (id, sale_id, method_name, amount) "
                    "VALUES (?, ?, 'Cash', ?)");
    Statement item(db,
                   "INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total) "
                   "VALUES (?, ?, ?, ?, ?, ?)");
    Statement journal(db,
                      "INSERT INTO stock_adjustments (id, business_id, product_id, "
                      "quantity_delta, reason_code, note, created_at) "
                      "VALUES (?, ?, ?, ?, 'pos_sale', ?, ?)");
    for (int s = 1; s <= kSales; ++s) {
        const QString saleId = generateUuid();
        // Five digits is a minimum width: sale 42 becomes TM-T1-00042, sale 200000 keeps its six
        // digits.
        const QString number = QStringLiteral("TM-T1-%1").arg(s, 5, 10, QLatin1Char('0'));
        // Sales lie 150 seconds apart, so the last one is 30,000,000 seconds after kStart, about
        // 347 days.
        const int64_t at = kStart + int64_t(s) * 150;
        const int lines = 1 + int(random() % 6);
        int64_t total = 0;
        for (int l = 0; l < lines; ++l) {
            // Drawn with replacement, so one sale may hold the same product on two lines.
            const size_t p = random() % data.productIds.size();
            const int64_t quantity = 1 + int64_t(random() % 3);
            total += data.priceMinor[p] * quantity;
            item.text(1, generateUuid())
                .text(2, saleId)
                .text(3, data.productIds[p])
                .integer(4, quantity)
                .integer(5, data.priceMinor[p])
                .integer(6, data.priceMinor[p] * quantity)
                .run();
            journal.text(1, generateUuid())
                .text(2, data.businessId)
                .text(3, data.productIds[p])
                .integer(4, -quantity)
                .text(5, "Sale #" + number)
                .integer(6, at)
                .run();
        }
        // The sale row follows its items because the total is known only after the loop. This
        // order relies on SQLite leaving foreign key checks off by default, as they are not
        // switched on here.
        sale.text(1, saleId)
            .text(2, data.businessId)
            .integer(3, total)
            .integer(4, total)
            .integer(5, at)
            .text(6, data.deviceId)
            .integer(7, s)
            .text(8, number)
            .integer(9, total)
            .run();
        split.text(1, generateUuid()).text(2, saleId).integer(3, total).run();
    }
    exec(db, "COMMIT");
    sqlite3_close(db);
    return data;
}

}  // namespace

// The first caller pays for the whole build, so call it outside any timed section.
const BenchDatabase& BenchDatabase::shared() {
    static const BenchDatabase data = build();
    return data;
}

QString BenchDatabase::copyTo(const QString& fileName) const {
    const QString path = QFileInfo(templatePath).dir().filePath(fileName);
    // QFile::copy refuses to overwrite, so an older copy of that name has to go first.
    QFile::remove(path);
    if (!QFile::copy(templatePath, path)) throw std::runtime_error("cannot copy the database");
    // Flushed now, so the first timed commit does not pay for writing the whole copy.
    const int fd = ::open(path.toUtf8().constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return path;
}
