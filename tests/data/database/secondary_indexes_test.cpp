/*
 * Tests that a database file ends up with exactly the declared secondary indexes, whatever state
 * it was in when opened. Each file test prepares a file, lets an AppDatabase open it by running an
 * empty job, and destroys that instance before reading the file through a raw connection. The
 * expected side comes from secondaryIndexes() and the actual side from sqlite_master. Both are
 * turned into type|name|table|sql strings and sorted alike, so a missing, extra or changed index
 * breaks the equality.
 */
#include "core/database/secondary_indexes.h"

#include <gtest/gtest.h>

#include <QFile>

#include "core/database/sqlite/sqlite_connection.h"
#include "database_test_support.h"

namespace {

// SQLite stores no SQL for the indexes it makes itself for keys and UNIQUE constraints, so that
// column can be null. Any value that is not text comes out as NULL too.
QString text(const SqliteValue& v) {
    if (const auto* s = std::get_if<QString>(&v)) return *s;
    return QStringLiteral("NULL");
}

// type|name|table|sql of every schema object, in storage order.
QStringList schemaObjects(SqliteConnection& c, bool indexes) {
    QStringList out;
    // Sorting by name makes two listings comparable even if the objects were created in a
    // different order.
    const QString sql = QStringLiteral(
                            "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE type %1 "
                            "'index' ORDER BY name")
                            .arg(indexes ? "=" : "<>");
    for (const auto& row : c.query(sql)) {
        out << QStringList{text(row[0]), text(row[1]), text(row[2]), text(row[3])}.join('|');
    }
    return out;
}

// Our indexes as SQLite keeps them: the statement without IF NOT EXISTS.
QStringList expectedIndexObjects() {
    QStringList out;
    for (const SecondaryIndex& index : secondaryIndexes()) {
        QString sql = index.createStatement();
        // These statements carry no closing semicolon, so nothing has to be cut from the end.
        sql.replace(" IF NOT EXISTS", "");
        out << QStringList{"index", index.name(), index.table, sql}.join('|');
    }
    // Sorts the joined strings, not the names. As names, idx_products_business_id comes before
    // idx_products_business_id_sync_status, but once joined a '|' follows the shorter one, and '|'
    // sorts after '_', so the longer one comes first.
    out.sort();
    return out;
}

// The user's indexes (not the ones SQLite makes for keys and UNIQUE constraints).
QStringList ownIndexObjects(SqliteConnection& c) {
    QStringList out;
    for (const QString& object : schemaObjects(c, true)) {
        // Field 1, counted from 0, is the name: "index|idx_a|sales|..." gives "idx_a".
        if (!object.section('|', 1, 1).startsWith("sqlite_autoindex_")) out << object;
    }
    // In the order of the expected list: a name that begins another sorts apart once joined.
    out.sort();
    return out;
}

// The job does nothing; running it is what makes the instance open the file and bring its schema
// up to date. The instance is gone when the function returns, so the caller can inspect the file.
void openOnce(const DatabaseFixture& f) {
    AppDatabase db(f.path, f.preferences);
    await(db.run([](DbSession&) {}));
}

}  // namespace

TEST(SecondaryIndexes, NamesAndStatementsFollowTheirColumns) {
    QStringList names;
    for (const SecondaryIndex& index : secondaryIndexes()) names << index.name();
    // A name is idx_, the table and the columns in order, joined by underscores. The order of the
    // list is part of the check, and the two statements below are picked by position, counted from
    // 0.
    EXPECT_EQ(
        names,
        (QStringList{
            "idx_sale_items_sale_id", "idx_sale_payment_splits_sale_id",
            "idx_sales_business_id_created_at",
            "idx_sales_business_id_payment_status_order_status_refunded_at_balance_amount",
            "idx_products_business_id_is_service_stock_qty_tracks_stock",
            "idx_stock_adjustments_business_id_created_at",
            "idx_stock_adjustments_product_id_created_at", "idx_expenses_business_id_expense_date",
            "idx_products_business_id_sync_status", "idx_customers_business_id_sync_status",
            "idx_sales_business_id_sync_status", "idx_sale_payment_splits_sync_status",
            "idx_sale_items_sync_status", "idx_stock_adjustments_business_id_sync_status",
            "idx_expenses_business_id_sync_status", "idx_products_business_id",
            "idx_sync_tombstones_business_id_sync_status_deleted_at",
            "idx_sync_parked_changes_business_id_parent_table_parent_row_id",
            "idx_sale_items_item_status_sale_id"}));
    EXPECT_EQ(secondaryIndexes()[2].createStatement(),
              "CREATE INDEX IF NOT EXISTS idx_sales_business_id_created_at ON sales "
              "(business_id, created_at)");
    // The WHERE part makes this a partial index that holds just the rows not yet synced, and it
    // does not show in the name. SQLite uses such an index only for queries whose own condition
    // implies sync_status <> 'synced'.
    EXPECT_EQ(secondaryIndexes()[10].createStatement(),
              "CREATE INDEX IF NOT EXISTS idx_sales_business_id_sync_status ON sales "
              "(business_id, sync_status) WHERE sync_status <> 'synced'");
}

TEST(SecondaryIndexes, NewFileHasEveryIndex) {
    DatabaseFixture f;
    await(f.db->run([](DbSession&) {}));
    // Lets go of the instance before the raw connection opens the same file.
    f.db.reset();
    auto c = SqliteConnection::open(f.path);
    EXPECT_EQ(ownIndexObjects(*c), expectedIndexObjects());
}

// A file made before the indexes existed: only the indexes are added at its next open,
// the tables, triggers and version stay byte for byte.
TEST(SecondaryIndexes, FileOfTheCurrentVersionWithoutThemGainsOnlyTheIndexes) {
    DatabaseFixture f;
    await(f.db->run([](DbSession&) {}));
    f.db.reset();
    QStringList before;
    int version = 0;
    {
        auto c = SqliteConnection::open(f.path);
        for (const SecondaryIndex& index : secondaryIndexes())
            c->execute("DROP INDEX " + index.name());
        ASSERT_TRUE(ownIndexObjects(*c).isEmpty());
        // Taken after the drops and without indexes, so it can be compared directly with the state
        // after the next open.
        before = schemaObjects(*c, false);
        version = c->userVersion();
    }
    openOnce(f);
    auto c = SqliteConnection::open(f.path);
    EXPECT_EQ(ownIndexObjects(*c), expectedIndexObjects());
    EXPECT_EQ(schemaObjects(*c, false), before);
    EXPECT_EQ(c->userVersion(), version);
    // The version was already current before the reopening, so the indexes came back without a
    // schema upgrade.
    EXPECT_EQ(version, AppDatabase::schemaVersion);
}

// An index a wider one replaced leaves the file at its next open.
TEST(SecondaryIndexes, ARetiredIndexIsDroppedAtTheNextOpen) {
    DatabaseFixture f;
    await(f.db->run([](DbSession&) {}));
    f.db.reset();
    // first() needs a non-empty list, so the test stops here if no index is retired.
    ASSERT_FALSE(retiredSecondaryIndexes().isEmpty());
    SqliteConnection::open(f.path)->execute("CREATE INDEX " + retiredSecondaryIndexes().first() +
                                            " ON sales (business_id)");
    openOnce(f);
    auto c = SqliteConnection::open(f.path);
    // The comparison is with the full list, so a retired index still in the file would show as an
    // extra entry.
    EXPECT_EQ(ownIndexObjects(*c), expectedIndexObjects());
}

TEST(SecondaryIndexes, UpgradedFileGainsThem) {
    for (int version : {24, 29}) {
        SCOPED_TRACE(version);
        DatabaseFixture f;
        f.db.reset();
        QFile fixture(QStringLiteral(TALLYMAR_TEST_SOURCE_DIR "/data/migrations/fixtures/v%1.sql")
                          .arg(version));
        // A failed ASSERT leaves the whole test, so the remaining version is not tried after a
        // fixture that cannot be read.
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        // Runs the script as one transaction. It must hold no BEGIN or COMMIT of its own, since
        // SQLite refuses a BEGIN inside an open transaction.
        SqliteConnection::open(f.path)->execute("BEGIN;" + QString::fromUtf8(fixture.readAll()) +
                                                "COMMIT;");
        openOnce(f);
        auto c = SqliteConnection::open(f.path);
        EXPECT_EQ(c->userVersion(), AppDatabase::schemaVersion);
        EXPECT_EQ(ownIndexObjects(*c), expectedIndexObjects());
    }
}
