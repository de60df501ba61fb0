#include "shop_file.h"

#include <random>

#include "core/database/db_session.h"
#include "core/database/sqlite/sqlite_statement.h"

namespace {

QString idOf(char kind, int64_t n) {
    return QStringLiteral("%1%2-0000-4000-8000-%3")
        .arg(QLatin1Char(kind))
        .arg(0, 7, 10, QLatin1Char('0'))
        .arg(n, 12, 10, QLatin1Char('0'));
}

// 100 pending rows: the 40 newest sales, the 40 newest stock adjustments, 20 products.
constexpr int kPendingSales = 40;
constexpr int kPendingAdjustments = 40;
constexpr int kPendingProducts = 20;

QString status(bool pending) {
    return pending ? QStringLiteral("pending") : QStringLiteral("synced");
}

}  // namespace

ShopFile fillShopFile(DbSession& s, const ShopFileSize& size, unsigned seed) {
    std::mt19937 rng(seed);
    auto uniform = [&rng](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };

    ShopFile shop;
    shop.businessId = idOf('b', 1);
    shop.deviceId = idOf('d', 1);
    shop.lastDay = QDate(2026, 6, 30);
    const QDate firstDay = shop.lastDay.addDays(-(size.days - 1));
    const int64_t created = QDateTime(firstDay, QTime(8, 0)).toSecsSinceEpoch();
    const QString deviceCode = QStringLiteral("K7Q2");

    SqliteConnection& c = s.connection();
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
        const QString id = idOf('p', i);
        const int64_t price = uniform(50, 20000);
        prices.push_back(price);
        shop.productIds << id;
        const bool service = i % 50 == 0;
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
    int64_t splits = 0;
    for (int d = 0; d < size.days; ++d) {
        const int64_t open = QDateTime(firstDay.addDays(d), QTime(8, 0)).toSecsSinceEpoch();
        for (int k = 0; k < size.salesPerDay; ++k, ++n) {
            const QString saleId = idOf('s', n);
            const bool pending = n >= totalSales - kPendingSales;
            const int lines = uniform(1, 6);
            int64_t total = 0;
            for (int l = 0; l < lines; ++l) {
                const int p = uniform(0, size.products - 1);
                const int64_t quantity = uniform(1, 3);
                item.reset();
                item.bindAll({idOf('i', shop.saleItems++), saleId, shop.productIds[p], quantity,
                              prices[size_t(p)], prices[size_t(p)] * quantity, status(false)});
                item.run();
                total += prices[size_t(p)] * quantity;
            }
            const int kind = uniform(0, 199);
            const bool refunded = kind == 0;
            int64_t paid = total;
            QString paymentStatus = QStringLiteral("paid");
            if (kind == 1 || kind == 2) {
                paid = kind == 1 ? total / 2 : 0;
                paymentStatus = kind == 1 ? QStringLiteral("partial") : QStringLiteral("unpaid");
            }
            const bool twoSplits = paid > 1 && uniform(0, 9) == 0;
            if (paid > 0) {
                const int64_t first = twoSplits ? paid / 2 : paid;
                split.reset();
                split.bindAll(
                    {idOf('y', splits++), saleId, QStringLiteral("Cash"), first, status(false)});
                split.run();
                if (twoSplits) {
                    split.reset();
                    split.bindAll({idOf('y', splits++), saleId, QStringLiteral("Card"),
                                   paid - first, status(false)});
                    split.run();
                }
            }
            const int64_t at = open + k * (12 * 3600 / size.salesPerDay);
            sale.reset();
            sale.bindAll(
                {saleId, shop.businessId, total, total,
                 twoSplits ? QStringLiteral("Cash, Card") : QStringLiteral("Cash"), at,
                 shop.deviceId, deviceCode, n + 1,
                 QStringLiteral("TM-%1-%2").arg(deviceCode).arg(n + 1, 5, 10, QLatin1Char('0')),
                 refunded ? SqliteValue(at + 600) : SqliteValue(), paid, total - paid,
                 paymentStatus, status(pending)});
            sale.run();
            if (n % 997 == 0) shop.someSaleIds << saleId;
        }
    }
    shop.sales = n;

    SqliteStatement adjustment(c.handle(),
                               "INSERT INTO stock_adjustments (id, business_id, product_id, "
                               "quantity_delta, reason_code, note, created_at, sync_status) "
                               "VALUES (?, ?, ?, ?, 'restock', NULL, ?, ?)");
    const int64_t span = int64_t(size.days) * 86400;
    for (int a = 0; a < size.stockAdjustments; ++a) {
        adjustment.reset();
        adjustment.bindAll({idOf('a', a), shop.businessId,
                            shop.productIds[uniform(0, size.products - 1)], int64_t(uniform(1, 50)),
                            created + span * a / size.stockAdjustments,
                            status(a >= size.stockAdjustments - kPendingAdjustments)});
        adjustment.run();
    }
    c.execute(QStringLiteral("COMMIT"));
    shop.pendingRows = kPendingSales + kPendingAdjustments + kPendingProducts;
    return shop;
}

ShopFile readShopFile(DbSession& s) {
    ShopFile shop;
    shop.businessId = idOf('b', 1);
    shop.deviceId = idOf('d', 1);
    shop.lastDay = QDate(2026, 6, 30);
    for (const ResultRow& row : s.select(QStringLiteral("SELECT id FROM products ORDER BY rowid")))
        shop.productIds << std::get<QString>(row.values()[0]);
    shop.sales = s.selectInt(QStringLiteral("SELECT COUNT(*) FROM sales"));
    shop.saleItems = s.selectInt(QStringLiteral("SELECT COUNT(*) FROM sale_items"));
    for (int64_t n = 0; n < shop.sales; n += 997) shop.someSaleIds << idOf('s', n);
    shop.pendingRows = kPendingSales + kPendingAdjustments + kPendingProducts;
    return shop;
}
