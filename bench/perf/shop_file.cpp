/*
 * Fills an app database with made-up shop data for the benchmarks, or describes one that was
 * filled earlier. Filling runs in one transaction: the business and its device, then the products,
 * then the sales day by day with their lines, stock journal and payments, and last the restocks.
 * Sale lines take their product ids and prices from the lists built while the products are
 * written, so the products have to come first. Reading back draws nothing at random and rebuilds
 * the same description from row order, row counts and the constants both paths share.
 */
#include "shop_file.h"

#include <QtGlobal>
#include <algorithm>
#include <random>

#include "core/database/db_session.h"
#include "core/database/sqlite/sqlite_statement.h"

namespace {

// A random version 4 id in the app's own form (lower-case, no braces), drawn from the seeded
// generator so that one seed gives one file.
QString randomId(std::mt19937_64& rng) {
    // Clears the lowest four bits of the third group's word and sets them to 4, the version digit,
    // so the third group reads 4xxx.
    const uint64_t high = (rng() & ~0xF000ULL) | 0x4000ULL;
    // The top two bits become 10, the variant, so the fourth group starts with 8, 9, a or b.
    const uint64_t low = (rng() & ~(0xC000ULL << 48)) | (0x8000ULL << 48);
    // Each half is padded to 16 digits; without the zeros a small value would shift the cuts below
    // and the digits set above would land in the wrong groups.
    const QString hex = QStringLiteral("%1%2")
                            .arg(high, 16, 16, QLatin1Char('0'))
                            .arg(low, 16, 16, QLatin1Char('0'));
    return hex.mid(0, 8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' + hex.mid(16, 4) +
           u'-' + hex.mid(20);
}

// 100 pending rows: the 40 newest sales, the 40 newest stock adjustments, 20 products.
constexpr int kPendingSales = 40;
constexpr int kPendingAdjustments = 40;
constexpr int kPendingProducts = 20;

QString status(bool pending) {
    return pending ? QStringLiteral("pending") : QStringLiteral("synced");
}

}  // namespace

// Values that are unset, not a number or not positive leave the defaults of ShopFileSize in place.
// The number of days is never changed here, which readShopFile relies on for its first day.
ShopFileSize shopFileSizeFromEnvironment() {
    ShopFileSize size;
    bool given = false;
    const int sales = qEnvironmentVariableIntValue("TALLYMAR_BENCH_SALES", &given);
    if (given && sales > 0) {
        // The division rounds down, so the file can hold fewer sales than asked for: 1000 sales
        // over 30 days would give 33 a day, 990 in all. At least one sale a day remains.
        size.salesPerDay = std::max(1, sales / size.days);
        size.stockAdjustments = std::max(1, sales / 4);
    }
    const int products = qEnvironmentVariableIntValue("TALLYMAR_BENCH_PRODUCTS", &given);
    if (given && products > 0) size.products = products;
    return size;
}

ShopFile fillShopFile(DbSession& s, const ShopFileSize& size, unsigned seed) {
    // Ids come from a generator of their own, so making one more id does not shift the prices,
    // quantities and payment kinds. Within each generator the order of draws matters: an added or
    // removed draw changes everything drawn after it.
    std::mt19937 rng(seed);
    std::mt19937_64 ids(seed);
    const auto newId = [&ids] { return randomId(ids); };
    auto uniform = [&rng](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };

    ShopFile shop;
    shop.businessId = newId();
    shop.deviceId = newId();
    shop.lastDay = QDate(2026, 6, 30);
    // Both end days count: 30 days ending on 30 June start on 1 June.
    const QDate firstDay = shop.firstDay = shop.lastDay.addDays(-(size.days - 1));
    // The time is local, so the stored seconds depend on the time zone of the machine that fills
    // the file.
    const int64_t created = QDateTime(firstDay, QTime(8, 0)).toSecsSinceEpoch();
    const QString deviceCode = QStringLiteral("K7Q2");

    SqliteConnection& c = s.connection();
    // One transaction spares a commit per inserted row. SQLite does not nest BEGIN, so the session
    // must not already be in a transaction.
    c.execute(QStringLiteral("BEGIN"));
    SqliteStatement business(c.handle(),
                             "INSERT INTO businesses (id, name, created_at, sync_status) "
                             "VALUES (?, 'Corner Shop', ?, 'synced')");
    business.bindAll({shop.businessId, created});
    business.run();
    SqliteStatement device(c.handle(),
                           "INSERT INTO business_devices (id, business_id, device_code, "
                           "created_at, sync_status) VALUES (?, ?, ?, ?, 'synced')");
    device.bindAll({shop.deviceId, shop.businessId, deviceCode, created});
    device.run();

    std::vector<int64_t> prices;
    SqliteStatement product(c.handle(),
                            "INSERT INTO products (id, business_id, name, price, cost_price, "
                            "stock_qty, sku, barcode, tracks_stock, is_service, created_at, "
                            "updated_at, sync_status) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < size.products; ++i) {
        const QString id = newId();
        const int64_t price = uniform(50, 20000);
        prices.push_back(price);
        shop.productIds << id;
        // Products 0, 50, 100 and so on are services that count no stock. The sale loop applies
        // the same test to the product's index to decide on journal rows, so the two must change
        // together.
        const bool service = i % 50 == 0;
        // SQLite refuses new values on a statement that was stepped and not reset, hence the reset
        // before each bind in the loops.
        product.reset();
        product.bindAll({id, shop.businessId, QStringLiteral("Product %1").arg(i), price,
                         price * 6 / 10, int64_t(uniform(0, 200)), QStringLiteral("SKU%1").arg(i),
                         QStringLiteral("%1").arg(4000000000000LL + i), int64_t(!service),
                         int64_t(service), created, created, status(i < kPendingProducts)});
        product.run();
    }

    SqliteStatement sale(c.handle(),
                         "INSERT INTO sales (id, business_id, total_amount, final_amount, "
                         "payment_method, created_at, device_id, device_code, device_sequence, "
                         "sale_number, refunded_at, paid_amount, balance_amount, payment_status, "
                         "order_status, sync_status) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'closed', ?)");
    SqliteStatement item(c.handle(),
                         "INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total, "
                         "sync_status) VALUES (?, ?, ?, ?, ?, ?, ?)");
    SqliteStatement split(c.handle(),
                          "INSERT INTO sale_payment_splits (id, sale_id, method_name, amount, "
                          "sync_status) VALUES (?, ?, ?, ?, ?)");
    const int64_t totalSales = int64_t(size.days) * size.salesPerDay;
    int64_t n = 0;
    // The stock journal the sale engine writes: one row per line of a product that counts
    // stock, at the sale's time, under the sale's number.
    SqliteStatement journal(c.handle(),
                            "INSERT INTO stock_adjustments (id, business_id, product_id, "
                            "quantity_delta, reason_code, note, created_at, sync_status) "
                            "VALUES (?, ?, ?, ?, 'pos_sale', ?, ?, ?)");
    for (int d = 0; d < size.days; ++d) {
        const int64_t open = QDateTime(firstDay.addDays(d), QTime(8, 0)).toSecsSinceEpoch();
        for (int k = 0; k < size.salesPerDay; ++k, ++n) {
            const QString saleId = newId();
            // With 1000 sales, n from 960 to 999 is pending. Sales are written in time order, so
            // the last ones written are also the newest.
            const bool pending = n >= totalSales - kPendingSales;
            // Spreads the day's sales evenly from 08:00 over twelve hours. With 100 a day they are
            // 432 seconds apart and the last falls at 19:52:48.
            const int64_t at = open + k * (12 * 3600 / size.salesPerDay);
            const QString saleNumber =
                QStringLiteral("TM-%1-%2").arg(deviceCode).arg(n + 1, 5, 10, QLatin1Char('0'));
            const int lines = uniform(1, 6);
            int64_t total = 0;
            for (int l = 0; l < lines; ++l) {
                const int p = uniform(0, size.products - 1);
                const int64_t quantity = uniform(1, 3);
                item.reset();
                // Lines, journal rows and payments are written as synced even under a pending
                // sale, so each pending sale adds exactly one row to pendingRows. One sale may
                // draw the same product twice and then has two lines for it.
                item.bindAll({newId(), saleId, shop.productIds[p], quantity, prices[size_t(p)],
                              prices[size_t(p)] * quantity, status(false)});
                item.run();
                ++shop.saleItems;
                total += prices[size_t(p)] * quantity;
                if (p % 50 != 0) {
                    journal.reset();
                    journal.bindAll({newId(), shop.businessId, shop.productIds[p], -quantity,
                                     QStringLiteral("Sale #") + saleNumber, at, status(false)});
                    journal.run();
                    ++shop.journalRows;
                }
            }
            // Of 200 equally likely values, 0 is a refunded sale, 1 a half-paid one and 2 an
            // unpaid one; the rest are plain paid sales. The cases exclude each other, so a
            // refunded sale is always one paid in full.
            const int kind = uniform(0, 199);
            const bool refunded = kind == 0;
            int64_t paid = total;
            QString paymentStatus = QStringLiteral("paid");
            if (kind == 1 || kind == 2) {
                paid = kind == 1 ? total / 2 : 0;
                paymentStatus = kind == 1 ? QStringLiteral("partial") : QStringLiteral("unpaid");
            }
            // About one paid sale in ten is split in two. The test for more than 1 keeps both
            // parts above zero, and it also skips the draw for an unpaid sale.
            const bool twoSplits = paid > 1 && uniform(0, 9) == 0;
            if (paid > 0) {
                // The second part is taken as the remainder, so an odd amount still adds up: 101
                // becomes 50 in cash and 51 by card.
                const int64_t first = twoSplits ? paid / 2 : paid;
                split.reset();
                split.bindAll({newId(), saleId, QStringLiteral("Cash"), first, status(false)});
                split.run();
                if (twoSplits) {
                    split.reset();
                    split.bindAll(
                        {newId(), saleId, QStringLiteral("Card"), paid - first, status(false)});
                    split.run();
                }
            }
            sale.reset();
            // The sale row is written after its lines because its total is summed from them. An
            // unpaid sale has no payment rows but still names Cash as its method, and its whole
            // total is the balance.
            sale.bindAll({saleId, shop.businessId, total, total,
                          twoSplits ? QStringLiteral("Cash, Card") : QStringLiteral("Cash"), at,
                          shop.deviceId, deviceCode, n + 1, saleNumber,
                          refunded ? SqliteValue(at + 600) : SqliteValue(), paid, total - paid,
                          paymentStatus, status(pending)});
            sale.run();
            // Samples sales 0, 997, 1994 and so on, spread over the whole period. readShopFile
            // repeats this step in SQL, so both must use the same number.
            if (n % 997 == 0) shop.someSaleIds << saleId;
        }
    }
    shop.sales = n;

    SqliteStatement adjustment(c.handle(),
                               "INSERT INTO stock_adjustments (id, business_id, product_id, "
                               "quantity_delta, reason_code, note, created_at, sync_status) "
                               "VALUES (?, ?, ?, ?, 'restock', NULL, ?, ?)");
    // Kept in 64 bits because it is multiplied by the row index before the division, which spaces
    // the restocks evenly over the whole period, oldest first. The last 40 written are therefore
    // the newest and the pending ones.
    const int64_t span = int64_t(size.days) * 86400;
    for (int a = 0; a < size.stockAdjustments; ++a) {
        adjustment.reset();
        adjustment.bindAll({newId(), shop.businessId,
                            shop.productIds[uniform(0, size.products - 1)], int64_t(uniform(1, 50)),
                            created + span * a / size.stockAdjustments,
                            status(a >= size.stockAdjustments - kPendingAdjustments)});
        adjustment.run();
    }
    c.execute(QStringLiteral("COMMIT"));
    shop.pendingRows = kPendingSales + kPendingAdjustments + kPendingProducts;
    return shop;
}

// Expects a file written by fillShopFile with the default number of days, since the dates are
// worked out from constants and not read from the sales.
ShopFile readShopFile(DbSession& s) {
    ShopFile shop;
    shop.businessId = std::get<QString>(s.selectValue(QStringLiteral("SELECT id FROM businesses")));
    shop.deviceId =
        std::get<QString>(s.selectValue(QStringLiteral("SELECT id FROM business_devices")));
    shop.lastDay = QDate(2026, 6, 30);
    shop.firstDay = shop.lastDay.addDays(-(ShopFileSize().days - 1));
    // Storage order is the order of writing, so an index into productIds means the same product as
    // it did during filling.
    for (const ResultRow& row : s.select(QStringLiteral("SELECT id FROM products ORDER BY rowid")))
        shop.productIds << std::get<QString>(row.values()[0]);
    shop.sales = s.selectInt(QStringLiteral("SELECT COUNT(*) FROM sales"));
    shop.saleItems = s.selectInt(QStringLiteral("SELECT COUNT(*) FROM sale_items"));
    // The reason code separates the sales' journal rows from the restocks, which share the table.
    shop.journalRows = s.selectInt(
        QStringLiteral("SELECT COUNT(*) FROM stock_adjustments WHERE reason_code = 'pos_sale'"));
    // Every 997th sale in the order they were written, as fillShopFile picks them.
    for (const ResultRow& row :
         s.select(QStringLiteral("SELECT id FROM (SELECT id, row_number() OVER (ORDER BY rowid) "
                                 "- 1 AS n FROM sales) WHERE n % 997 = 0 ORDER BY n")))
        shop.someSaleIds << std::get<QString>(row.values()[0]);
    // Taken from the constants, not counted, so it describes the file as it was filled and does
    // not follow later changes to sync_status.
    shop.pendingRows = kPendingSales + kPendingAdjustments + kPendingProducts;
    return shop;
}
