/*
 * Gives each sales test its own database in a temporary folder, along with the helpers that fill
 * and read it. Products, businesses and devices are inserted with plain SQL, while sell and
 * openOrder go through SaleDao, so the sales have passed through the code under test. Every helper
 * waits for the database's future to finish, which lets a test read as a plain sequence of steps.
 * SetUp must have run first, since the helpers use db, dao and business.
 */
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFuture>
#include <QTest>
#include <exception>
#include <memory>

#include "core/database/app_database.h"
#include "core/database/daos/sale_dao.h"
#include "core/database/device_numbering.h"
#include "core/database/schema/rows/product.h"
#include "core/database/schema/rows/sale.h"
#include "core/database/schema/rows/sale_item.h"
#include "core/database/schema/rows/sale_payment_split.h"
#include "core/database/schema/rows/stock_adjustment.h"
#include "core/errors/app_exception.h"
#include "core/utils/id_generator.h"
#include "support/database_fixture.h"
#include "support/future_waits.h"
#include "support/print_qstring.h"
#include "support/stream_recorder.h"
#include "support/temp_dir.h"
#include "support/test_clock.h"

// Defaults for addProduct; a test names only the fields it cares about. The price is in minor
// units, so 250 is 2.50, whereas sale lines carry their own price in whole currency units.
struct ProductSeed {
    QString name = QStringLiteral("Cola");
    int64_t stock = 10;
    int64_t priceMinor = 250;
    bool tracksStock = true;
    bool isService = false;
    bool isAvailable = true;
};

// By default there is no discount, service charge or tax.
struct BusinessSeed {
    QString name = QStringLiteral("Corner Shop");
    bool discountEnabled = false;
    QString discountMode = QStringLiteral("seller");
    int64_t discountValueMinor = 0;  // stored like every money column
    double serviceChargePercent = 0;
    double taxPercent = 0;
};

// A database file of its own in a temporary folder, with its own preferences file, a
// settable clock and one business to sell for.
class SalesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Built in order of need: the database takes the preferences and the clock, the DAO takes
        // the database, and addBusiness already writes through it.
        preferences = std::make_shared<PreferencesStore>(dir.file("preferences.json"));
        db = std::make_unique<AppDatabase>(dir.file("tallymar.db.sqlite"), preferences, clock);
        dao = std::make_unique<SaleDao>(*db);
        business = addBusiness();
    }

    template <class F>
    auto run(F job) {
        // Hands the job to the database and blocks until its future is done, then passes on the
        // result, if there is one. The job receives the DbSession to work with.
        return await(db->run(std::move(job)));
    }
    void exec(const QString& sql, std::vector<SqliteValue> args = {}) {
        // The statement and its arguments are copied into the job, so it does not depend on the
        // caller's variables.
        run([sql, args](DbSession& s) { s.execute(sql, args); });
    }

    QString addBusiness(const BusinessSeed& seed = {}) {
        const QString id = generateUuid();
        // Flags are bound as 0 or 1, and the creation time is a fixed number, independent of the
        // test clock.
        exec(QStringLiteral("INSERT INTO businesses (id, name, created_at, discount_enabled, "
                            "discount_mode, discount_value, service_charge_percent, tax_percent) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {id, seed.name, int64_t(1700000000), int64_t(seed.discountEnabled), seed.discountMode,
              seed.discountValueMinor, seed.serviceChargePercent, seed.taxPercent});
        return id;
    }
    // An empty ofBusiness stands for the fixture's own business.
    QString addProduct(const ProductSeed& seed = {}, QString ofBusiness = {}) {
        const QString id = generateUuid();
        exec(QStringLiteral("INSERT INTO products (id, business_id, name, price, stock_qty, "
                            "tracks_stock, is_service, is_available, created_at, updated_at) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {id, ofBusiness.isEmpty() ? business : ofBusiness, seed.name, seed.priceMinor,
              seed.stock, int64_t(seed.tracksStock), int64_t(seed.isService),
              int64_t(seed.isAvailable), int64_t(1700000000), int64_t(1700000000)});
        return id;
    }
    // The caller gives the creation time, so a test can decide which device is older.
    QString addDevice(const QString& code, int64_t createdAtSeconds) {
        const QString id = generateUuid();
        exec(QStringLiteral("INSERT INTO business_devices (id, business_id, device_code, "
                            "created_at) VALUES (?, ?, ?, ?)"),
             {id, business, code, createdAtSeconds});
        return id;
    }

    // A closed cash sale paid in full with "Cash".
    QString sell(const std::vector<SaleLineDraft>& lines, double total,
                 std::optional<QString> userId = std::nullopt) {
        // The total is not worked out from the lines: the caller has to pass what they come to,
        // for example 9.00 for 3 × 1.00 + 2.00 + 4.00.
        return await(dao->completeSale({.businessId = business,
                                        .lines = lines,
                                        .payments = {{QStringLiteral("Cash"), total}},
                                        .itemStatus = KitchenItemStatus::completed,
                                        .userId = userId}));
    }
    QString openOrder(const std::vector<SaleLineDraft>& lines, double discount = 0,
                      double serviceCharge = 0, double tax = 0) {
        // No payments are given, because an open order is paid when it is closed.
        return await(dao->completeSale({.businessId = business,
                                        .lines = lines,
                                        .itemStatus = KitchenItemStatus::newItem,
                                        .discountAmount = discount,
                                        .serviceChargeAmount = serviceCharge,
                                        .taxAmount = tax,
                                        .orderStatus = QStringLiteral("open"),
                                        .tableName = QStringLiteral("Patio"),
                                        .tableNumber = 4}));
    }

    Product product(const QString& id) {
        // The row must exist, since the result is dereferenced without a check; the same goes for
        // sale().
        return *run([id](DbSession& s) {
            return s.selectFirstRow<Product>("SELECT * FROM products WHERE id = ?", {id});
        });
    }
    int64_t stockOf(const QString& id) { return product(id).stockQty(); }
    Sale sale(const QString& id) { return *await(dao->getById(id)); }
    std::vector<SaleItem> items(const QString& saleId) { return await(dao->itemsForSale(saleId)); }
    // Reads through the DAO, so payments that were set aside are left out even while their rows
    // are still in the table.
    std::vector<SalePaymentSplit> splits(const QString& saleId) {
        return await(dao->paymentSplitsForSale(saleId));
    }
    std::vector<StockAdjustment> adjustments(const QString& productId) {
        return run([productId](DbSession& s) {
            // Ordering by rowid gives the entries in the order they were written, which lets tests
            // pick them by index.
            return s.selectRows<StockAdjustment>(
                "SELECT * FROM stock_adjustments WHERE product_id = ? ORDER BY rowid", {productId});
        });
    }
    int64_t count(const QString& table) {
        return run([table](DbSession& s) {
            // A table name cannot be bound as a parameter, so it is joined to the text; pass only
            // fixed names.
            return s.selectInt(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        });
    }
    // Rows of every table the sale engine writes, for "nothing was written" checks.
    std::vector<int64_t> writtenRows() {
        // Only counts are compared, so an update in place goes unnoticed. Tests check amounts,
        // stock or status separately for that.
        std::vector<int64_t> counts;
        for (const char* table : {"sales", "sale_items", "sale_payment_splits", "stock_adjustments",
                                  "business_devices", "sync_tombstones"}) {
            counts.push_back(count(QLatin1String(table)));
        }
        return counts;
    }

    // Members are destroyed in reverse order, so the DAO and the database go before the folder
    // that holds the file. Keep dir first.
    TempDir dir;
    std::shared_ptr<PreferencesStore> preferences;
    std::unique_ptr<AppDatabase> db;
    std::unique_ptr<SaleDao> dao;
    // Created with the fixture, before SetUp hands it to the database. Tests move it with
    // advance(), and the times written follow it.
    std::shared_ptr<TestClock> clock =
        std::make_shared<TestClock>(QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
    QString business;
};
