#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <map>

#include "../database/database_test_support.h"
#include "core/database/schema_creation.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/errors/app_exception.h"
#include "core/errors/sqlite_exception.h"
#include "fixture_files.h"

namespace {

// What "the same schema" means: the tables, each table's columns (name, type, NOT NULL,
// default, key; by name, since added columns come last), and the triggers' text.
struct SchemaShape {
    std::map<QString, QStringList> columns;
    std::map<QString, QString> triggers;
    int64_t version = 0;
    bool operator==(const SchemaShape&) const = default;
};

QString text(const SqliteValue& v) {
    if (const auto* s = std::get_if<QString>(&v)) return *s;
    if (const auto* i = std::get_if<int64_t>(&v)) return QString::number(*i);
    return QStringLiteral("NULL");
}

SchemaShape shapeOf(const QString& path) {
    auto c = SqliteConnection::open(path);
    SchemaShape shape;
    for (const auto& t : c->query("SELECT name FROM sqlite_master WHERE type = 'table'")) {
        const QString table = text(t[0]);
        QStringList cols;
        for (const auto& col : c->query("PRAGMA table_info(" + table + ")")) {
            cols << QStringList{text(col[1]), text(col[2]), text(col[3]), text(col[4]),
                                text(col[5])}
                        .join('|');
        }
        cols.sort();
        shape.columns[table] = cols;
    }
    for (const auto& t : c->query("SELECT name, sql FROM sqlite_master WHERE type = 'trigger'")) {
        shape.triggers[text(t[0])] = text(t[1]);
    }
    shape.version = c->userVersion();
    return shape;
}

QString describe(const SchemaShape& s) {
    QString out;
    for (const auto& [table, cols] : s.columns) out += table + ": " + cols.join(", ") + "\n";
    for (const auto& [name, sql] : s.triggers) out += name + "\n";
    return out + "version " + QString::number(s.version);
}

const SchemaShape& newFileShape() {
    static const SchemaShape shape = [] {
        DatabaseFixture f;
        await(f.db->run([](DbSession& s) { return s.selectInt("SELECT 1"); }));
        f.db.reset();
        return shapeOf(f.path);
    }();
    return shape;
}

// Opens the file through the app's database; rethrows what the open raised.
void openWithApp(DatabaseFixture& f) {
    await(f.db->run([](DbSession& s) { return s.selectInt("SELECT 1"); }));
}

int64_t intAt(const QString& path, const QString& sql) {
    return std::get<int64_t>(SqliteConnection::open(path)->query(sql).at(0).at(0));
}
QString textAt(const QString& path, const QString& sql) {
    return text(SqliteConnection::open(path)->query(sql).at(0).at(0));
}

}  // namespace

TEST(SchemaUpgrade, EveryOlderVersionReachesTheSchemaOfANewFile) {
    ASSERT_EQ(newFileShape().triggers.size(), 26u);
    ASSERT_EQ(newFileShape().columns.size(), 34u);
    for (int version = 9; version <= 29; ++version) {
        DatabaseFixture f;
        writeFixture(version, f.path);
        openWithApp(f);
        f.db.reset();
        const SchemaShape shape = shapeOf(f.path);
        EXPECT_TRUE(shape == newFileShape()) << "from version " << version << ":\n"
                                             << describe(shape).toStdString() << "\n--- expected:\n"
                                             << describe(newFileShape()).toStdString();
    }
}

TEST(SchemaUpgrade, RowsAreKeptWithMoneyInMinorUnitsAndNewColumnsFilled) {
    struct Expect {
        const char* sql;
        int64_t value;
    };
    // The fixtures hold one sale of 12.5 (125 x 0.1), a product at 19.99, a 10 % discount
    // and an expense of 3.3, in major units before version 25 and minor units after.
    const Expect everyVersion[] = {
        {"SELECT COUNT(*) FROM businesses", 2},
        {"SELECT price FROM products WHERE id = 'p1'", 10},
        {"SELECT cost_price FROM products WHERE id = 'p1'", 5},
        {"SELECT price FROM products WHERE id = 'p2'", 1999},
        {"SELECT final_amount FROM sales WHERE id = 's1'", 1250},
        {"SELECT total_amount FROM sales WHERE id = 's1'", 1250},
        {"SELECT paid_amount FROM sales WHERE id = 's1'", 1250},
        {"SELECT balance_amount FROM sales WHERE id = 's1'", 0},
        {"SELECT amount FROM sale_payment_splits WHERE id = 'sp1'", 1250},
        {"SELECT price * 1000 + total FROM sale_items WHERE id = 'si1'", 10 * 1000 + 1250},
        {"SELECT quantity_delta FROM stock_adjustments WHERE id = 'sa1'", -125},
        {"SELECT stock_qty FROM products WHERE id = 'p1'", 8},
        {"SELECT typeof(price) = 'integer' FROM products WHERE id = 'p2'", 1},
        {"SELECT COUNT(*) FROM customers WHERE business_id = 'b1' AND is_walk_in = 1", 1},
        {"SELECT COUNT(*) FROM restaurant_tables WHERE business_id = 'b2'", 0},
    };
    for (int version = 10; version <= 29; ++version) {
        DatabaseFixture f;
        writeFixture(version, f.path);
        openWithApp(f);
        f.db.reset();
        const std::string at = "from version " + std::to_string(version) + ": ";
        for (const Expect& e : everyVersion) {
            EXPECT_EQ(intAt(f.path, e.sql), e.value) << at << e.sql;
        }
        EXPECT_EQ(textAt(f.path, "SELECT payment_status || order_status FROM sales"), "paidclosed")
            << at;
        EXPECT_EQ(textAt(f.path, "SELECT item_status FROM sale_items"), "completed") << at;
        EXPECT_EQ(textAt(f.path, "SELECT icon_name FROM categories"), "restaurant") << at;
        EXPECT_EQ(intAt(f.path, "SELECT COUNT(*) FROM expenses"), version >= 24 ? 1 : 0) << at;
        // Discounts arrived in version 17; before, the column's default.
        EXPECT_EQ(intAt(f.path, "SELECT discount_value FROM businesses WHERE id = 'b1'"),
                  version >= 17 ? 1000 : 0)
            << at;
        if (version >= 24) {
            EXPECT_EQ(intAt(f.path, "SELECT amount FROM expenses"), 330) << at;
        }
        // The walk-in customer arrived with customers in version 22; older files get one
        // per business from the upgrade.
        EXPECT_EQ(intAt(f.path,
                        "SELECT COUNT(*) FROM customers WHERE business_id = 'b2' AND "
                        "is_walk_in = 1 AND name = 'Walk-In Customer'"),
                  version < 22 ? 1 : 0)
            << at;
        // Rows from before sync_status existed wait to be pushed; later ones keep theirs.
        EXPECT_EQ(textAt(f.path, "SELECT group_concat(DISTINCT sync_status) FROM products"),
                  version < 12 ? "pending" : "synced")
            << at;
        EXPECT_EQ(textAt(f.path, "SELECT sync_code FROM businesses WHERE id = 'b1'"),
                  version < 11 ? "000000" : "K7QX2MZP9A")
            << at;
        EXPECT_EQ(intAt(f.path, "SELECT COUNT(*) FROM sync_tombstones"), version >= 21 ? 1 : 0)
            << at;
        EXPECT_EQ(intAt(f.path, "SELECT COUNT(*) FROM sync_states"), version >= 14 ? 1 : 0) << at;
    }
}

// The version-22 step writes each business's walk-in customer with statements of its own,
// so what it writes is fixed here, whatever today's customer code does.
TEST(SchemaUpgrade, Version22SeedsOneWalkInCustomerPerBusinessWithItsOwnStatements) {
    DatabaseFixture f;
    writeFixture(21, f.path);
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    openWithApp(f);
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    f.db.reset();

    auto c = SqliteConnection::open(f.path);
    const auto rows = c->query(
        "SELECT b.id, c.id, c.name, c.phone IS NULL AND c.email IS NULL AND c.note IS NULL, "
        "c.is_walk_in, c.created_at, c.sync_status FROM businesses b JOIN customers c ON "
        "c.business_id = b.id ORDER BY b.rowid");
    ASSERT_EQ(rows.size(), size_t(intAt(f.path, "SELECT COUNT(*) FROM businesses")));
    QStringList ids;
    for (const auto& row : rows) {
        const QString at = text(row[0]);
        ids << text(row[1]);
        EXPECT_EQ(text(row[1]).size(), 36) << at.toStdString();
        EXPECT_EQ(text(row[2]), "Walk-In Customer");
        EXPECT_EQ(text(row[3]), "1") << "no phone, email or note";
        EXPECT_EQ(text(row[4]), "1");
        const int64_t created = std::get<int64_t>(row[5]);
        EXPECT_GE(created, before);
        EXPECT_LE(created, after);
        EXPECT_EQ(text(row[6]), "pending");
    }
    ids.removeDuplicates();
    EXPECT_EQ(ids.size(), qsizetype(rows.size())) << "a new id for each";
}

TEST(SchemaUpgrade, AFileBeforeVersion10IsResetToEmptyTables) {
    DatabaseFixture f;
    writeFixture(9, f.path);
    openWithApp(f);
    f.db.reset();
    auto c = SqliteConnection::open(f.path);
    for (const auto& t : c->query("SELECT name FROM sqlite_master WHERE type = 'table'")) {
        EXPECT_EQ(std::get<int64_t>(c->query("SELECT COUNT(*) FROM " + text(t[0]))[0][0]), 0)
            << text(t[0]).toStdString();
    }
    EXPECT_EQ(c->userVersion(), AppDatabase::schemaVersion);
}

TEST(SchemaUpgrade, UpdateTriggersWorkOnUpgradedRows) {
    for (int version : {11, 24, 28}) {
        DatabaseFixture f;
        writeFixture(version, f.path);
        const QString status = await(f.db->run([](DbSession& s) {
            s.execute("UPDATE sales SET sync_status = 'synced'");
            s.execute("UPDATE sales SET payment_method = 'Card'");
            return std::get<QString>(s.selectValue("SELECT sync_status FROM sales"));
        }));
        EXPECT_EQ(status, "pending") << "from version " << version;
    }
}

TEST(SchemaUpgrade, AFailurePartWayLeavesTheFileAsItWasAndTheNextOpenSucceeds) {
    DatabaseFixture f;
    writeFixture(24, f.path);
    // A table in the way of the rebuild of sales: the upgrade stops after converting the
    // businesses and products.
    SqliteConnection::open(f.path)->execute("CREATE TABLE tmp_for_copy_sales (x INTEGER)");
    EXPECT_THROW(openWithApp(f), SqliteException);
    f.db.reset();
    EXPECT_EQ(SqliteConnection::open(f.path)->userVersion(), 24);
    EXPECT_EQ(std::get<double>(SqliteConnection::open(f.path)->query(
                  "SELECT price FROM products WHERE id = 'p1'")[0][0]),
              0.1);
    EXPECT_EQ(intAt(f.path,
                    "SELECT COUNT(*) FROM pragma_table_info('categories') WHERE "
                    "name = 'icon_name'"),
              0);

    SqliteConnection::open(f.path)->execute("DROP TABLE tmp_for_copy_sales");
    AppDatabase db(f.path, f.preferences);
    await(db.run([](DbSession& s) { return s.selectInt("SELECT 1"); }));
    EXPECT_EQ(intAt(f.path, "SELECT price FROM products WHERE id = 'p1'"), 10)
        << "converted exactly once";
    EXPECT_EQ(intAt(f.path, "SELECT final_amount FROM sales"), 1250);
    EXPECT_EQ(SqliteConnection::open(f.path)->userVersion(), AppDatabase::schemaVersion);
}

// A real version-24 shop holding a view, triggers and an index of its own over the tables
// the money conversion rebuilds: the upgrade sets the views and triggers aside, so the rebuild
// that would refuse while they name `sales` goes through, and puts them back; the rebuild
// keeps the table's index. The data is whole, in minor units, and the view reads it.
TEST(SchemaUpgrade, AShopsOwnViewsTriggersAndIndexesDoNotStopTheUpgrade) {
    DatabaseFixture f;
    writeFixture(24, f.path);
    SqliteConnection::open(f.path)->execute(
        "CREATE VIEW my_sales AS SELECT id, final_amount FROM sales;"
        "CREATE TABLE my_log (what TEXT, sale TEXT);"
        "CREATE TRIGGER my_sale_log AFTER INSERT ON sales BEGIN "
        "INSERT INTO my_log VALUES ('sale', NEW.id); END;"
        "CREATE TRIGGER my_price_log AFTER UPDATE OF price ON products BEGIN "
        "INSERT INTO my_log SELECT 'price', id FROM sales ORDER BY id LIMIT 1; END;"
        "CREATE INDEX my_sales_by_method ON sales (payment_method);");
    openWithApp(f);
    f.db.reset();
    EXPECT_EQ(SqliteConnection::open(f.path)->userVersion(), AppDatabase::schemaVersion);
    EXPECT_EQ(intAt(f.path, "SELECT final_amount FROM my_sales WHERE id = 's1'"), 1250);
    EXPECT_EQ(intAt(f.path, "SELECT COUNT(*) FROM sales"), 1);
    EXPECT_EQ(intAt(f.path, "SELECT price FROM products WHERE id = 'p1'"), 10);
    EXPECT_EQ(intAt(f.path,
                    "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('my_sales', "
                    "'my_sale_log', 'my_price_log', 'my_sales_by_method')"),
              4);
    // The app's own schema is that of a new file, beside the shop's own table.
    SchemaShape shape = shapeOf(f.path);
    shape.columns.erase("my_log");
    for (const char* own : {"my_sale_log", "my_price_log"}) shape.triggers.erase(own);
    EXPECT_TRUE(shape == newFileShape()) << describe(shape).toStdString();
    // The triggers work on the rebuilt tables.
    AppDatabase db(f.path, f.preferences);
    await(db.run([](DbSession& s) {
        s.execute("UPDATE products SET price = 20 WHERE id = 'p1'");
        s.execute(
            "INSERT INTO sales (id, business_id, total_amount, final_amount, payment_method, "
            "created_at, device_id, device_code, device_sequence, sale_number, paid_amount, "
            "balance_amount, payment_status) SELECT 's2', business_id, 100, 100, 'Cash', 5000, "
            "device_id, device_code, 2, 'TM-T1-00002', 100, 0, 'paid' FROM sales WHERE id = 's1'");
    }));
    db.close();
    EXPECT_EQ(textAt(f.path, "SELECT group_concat(what || ':' || sale, ',') FROM my_log"),
              "price:s1,sale:s2");
}

namespace {

// The sync's memory of its pushes, which version 34 brought.
QStringList pushMemoryTables() {
    QStringList tables;
    for (const QString& table : syncPendingTriggerTables()) tables << "sync_known_" + table;
    return tables << "sync_replaced_values"
                  << "sync_unanswered_pushes";
}

// A file of version 30: today's schema without the sync's order bookkeeping.
void writeVersion30File(const QString& path) {
    {
        DatabaseFixture made;
        await(made.db->run([](DbSession& s) { return s.selectInt("SELECT 1"); }));
        made.db.reset();
        QFile::copy(made.path, path);
    }
    auto c = SqliteConnection::open(path);
    for (const QString& table : syncPendingTriggerTables()) {
        c->execute("DROP TRIGGER trg_" + table + "_sync_changed_columns");
    }
    c->execute("DROP TABLE sync_changed_columns");
    c->execute("DROP TABLE sync_parked_changes");
    c->execute("DROP TABLE product_import_journal");
    c->execute("DROP TABLE set_aside_payments");
    for (const QString& table : pushMemoryTables()) c->execute("DROP TABLE " + table);
    c->execute(
        "INSERT INTO businesses (id, name, created_at, sync_status) VALUES ('b1', 'Shop', "
        "1, 'synced')");
    c->setUserVersion(30);
}

}  // namespace

TEST(SchemaUpgrade, AVersion30FileGainsTheSyncOrderBookkeepingAndTracksEdits) {
    DatabaseFixture f;
    writeVersion30File(f.path);
    const QString columns = await(f.db->run([](DbSession& s) {
        s.execute("UPDATE businesses SET name = 'Corner shop' WHERE id = 'b1'");
        return std::get<QString>(s.selectValue(
            "SELECT columns FROM sync_changed_columns WHERE target_table = 'businesses'"));
    }));
    EXPECT_EQ(columns, ",name,");
    f.db.reset();
    EXPECT_EQ(SqliteConnection::open(f.path)->userVersion(), AppDatabase::schemaVersion);
    const SchemaShape shape = shapeOf(f.path);
    EXPECT_TRUE(shape == newFileShape()) << describe(shape).toStdString();
}

namespace {

// A file of `version`: today's schema without the local tables that came after it. Opened by
// the app it gains them, empty, and has the shape of a new file.
void expectTheUpgradeOfAFileWithout(int version, const QStringList& laterTables) {
    DatabaseFixture f;
    {
        DatabaseFixture made;
        await(made.db->run([](DbSession& s) { return s.selectInt("SELECT 1"); }));
        made.db.reset();
        QFile::copy(made.path, f.path);
    }
    {
        auto c = SqliteConnection::open(f.path);
        for (const QString& table : laterTables) c->execute("DROP TABLE " + table);
        c->setUserVersion(version);
    }
    for (const QString& table : laterTables) {
        const int64_t entries = await(f.db->run(
            [table](DbSession& s) { return s.selectInt("SELECT COUNT(*) FROM " + table); }));
        EXPECT_EQ(entries, 0) << table.toStdString();
    }
    f.db.reset();
    EXPECT_EQ(SqliteConnection::open(f.path)->userVersion(), AppDatabase::schemaVersion);
    const SchemaShape shape = shapeOf(f.path);
    EXPECT_TRUE(shape == newFileShape()) << describe(shape).toStdString();
}

}  // namespace

// A file of version 31: today's schema without the product import's journal.
TEST(SchemaUpgrade, AVersion31FileGainsTheProductImportJournal) {
    expectTheUpgradeOfAFileWithout(
        31, QStringList{"product_import_journal", "set_aside_payments"} + pushMemoryTables());
}

// A file of version 32: today's schema without the payments set aside of a second settling.
TEST(SchemaUpgrade, AVersion32FileGainsTheSetAsidePayments) {
    expectTheUpgradeOfAFileWithout(32, QStringList{"set_aside_payments"} + pushMemoryTables());
}

// A file of version 33: today's schema without the sync's memory of its pushes.
TEST(SchemaUpgrade, AVersion33FileGainsThePushMemory) {
    expectTheUpgradeOfAFileWithout(33, pushMemoryTables());
}
