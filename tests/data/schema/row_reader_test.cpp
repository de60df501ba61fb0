/*
 * Checks the path of a record through the schema layer: a companion's insert() builds a change
 * set, toColumns() turns it into a column map, SchemaTestDb::insert writes it to a real SQLite
 * file, and fromRow rebuilds a record from the row read back. Where the stored form matters, a raw
 * query looks at the column itself, so a conversion that is wrong in both directions cannot cancel
 * out. The tests cover defaults, money, dates, booleans, prefixed join columns and rows that must
 * be refused. Each test opens its own database and shares no rows with the others.
 */
#include <gtest/gtest.h>

#include "core/database/schema/schema_rows.h"
#include "core/errors/app_exception.h"
#include "schema_test_db.h"

namespace {

// The milliseconds default to 0 because the date columns keep whole seconds; a time built without
// them compares equal to the value read back.
QDateTime localTime(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

}  // namespace

TEST(RowReader, BusinessWithOnlyRequiredColumnsGetsEveryDefault) {
    SchemaTestDb db;
    const QDateTime created = localTime(2024, 5, 1, 14, 3, 9);
    // Only the two required columns are named. The id is absent from the column map too, so
    // SchemaTestDb::insert adds a new UUID, and the remaining values below come from the DEFAULT
    // clauses of the table or are NULL.
    const auto change = BusinessesCompanion::insert({.name = "Corner Shop", .createdAt = created});
    const QString id = db.insert(businessesTable(), change.toColumns());

    const auto b = BusinessesData::fromRow(db.row(businessesTable(), id));
    EXPECT_EQ(b.id(), id);
    // A UUID without braces is 32 hex digits plus 4 hyphens.
    EXPECT_EQ(b.id().size(), 36);
    EXPECT_EQ(b.name(), "Corner Shop");
    // These are optional members, tested for presence and not for content. One filled member is
    // enough to make the whole expression true and fail the check.
    EXPECT_FALSE(b.logo() || b.phone() || b.address() || b.recoveryCodeHash() ||
                 b.recoveryCodeAcknowledgedAt());
    EXPECT_EQ(b.currency(), "USD");
    EXPECT_TRUE(b.blockSaleWhenOutOfStock());
    EXPECT_FALSE(b.discountEnabled() || b.allowCreditSales() || b.syncEnabled());
    EXPECT_EQ(b.discountMode(), "seller");
    EXPECT_EQ(b.discountValue(), 0.0);
    EXPECT_EQ(b.taxPercent(), 0.0);
    EXPECT_EQ(b.serviceChargePercent(), 0.0);
    EXPECT_EQ(b.minStockQuantityAlert(), 10);
    EXPECT_EQ(b.syncCode(), "000000");
    EXPECT_EQ(b.syncStatus(), "pending");
    EXPECT_EQ(b.createdAt(), created);
}

TEST(RowReader, SaleWithOnlyRequiredColumnsGetsEveryDefault) {
    SchemaTestDb db;
    // The rows b1 and d1 are never inserted, although the sales table references them. The insert
    // therefore depends on the connection not enforcing foreign keys.
    const auto sale = SalesCompanion::insert({.businessId = "b1",
                                              .totalAmount = 12.34,
                                              .finalAmount = 12.34,
                                              .paymentMethod = "Cash",
                                              .createdAt = localTime(2024, 5, 1, 9, 0, 0),
                                              .deviceId = "d1",
                                              .deviceCode = "T1",
                                              .deviceSequence = 1,
                                              .saleNumber = "TM-T1-00001"});
    const QString id = db.insert(salesTable(), sale.toColumns());
    // The table holds exactly one row, so no WHERE is needed. Reading the raw value shows the
    // amount as the file has it: 12.34 becomes the integer 1234. std::get throws if the column
    // came back as another type, such as a REAL.
    const auto stored = db.connection().query("SELECT total_amount FROM sales");
    EXPECT_EQ(std::get<int64_t>(stored.at(0).at(0)), 1234);

    const Sale s = Sale::fromRow(db.row(salesTable(), id));
    // Exact comparison of doubles works here: 1234 / 100 rounds to the same double as the literal
    // 12.34.
    EXPECT_EQ(s.totalAmount(), 12.34);
    EXPECT_EQ(s.discountAmount() + s.serviceChargeAmount() + s.taxAmount() + s.paidAmount() +
                  s.balanceAmount(),
              0.0);
    EXPECT_EQ(s.saleType(), "cash");
    EXPECT_EQ(s.paymentStatus(), "paid");
    EXPECT_EQ(s.orderStatus(), "closed");
    EXPECT_FALSE(s.userId() || s.refundedAt() || s.customerId() || s.diningTableName() ||
                 s.diningTableNumber());
    EXPECT_EQ(s.syncStatus(), "pending");

    // The line belongs to the sale inserted above and leaves out its status, which the table then
    // fills with "completed".
    const auto line = SaleItemsCompanion::insert(
        {.saleId = id, .productId = "p1", .quantity = 2, .price = 1.5, .total = 3.0});
    const QString lineId = db.insert(saleItemsTable(), line.toColumns());
    EXPECT_EQ(SaleItem::fromRow(db.row(saleItemsTable(), lineId)).itemStatus(), "completed");
}

TEST(RowReader, AnInsertThatSetsTheIdKeepsIt) {
    SchemaTestDb db;
    // Required columns go in the first argument and optional ones in the second. The id counts as
    // optional, and when it is given SchemaTestDb::insert finds it in the map and generates none.
    const auto change = CategoriesCompanion::insert(
        {.businessId = "b1", .name = "Drinks", .createdAt = localTime(2024, 1, 1, 0, 0, 0)},
        {.id = "c-1"});
    EXPECT_EQ(db.insert(categoriesTable(), change.toColumns()), "c-1");
    EXPECT_EQ(Category::fromRow(db.row(categoriesTable(), "c-1")).iconName(), "restaurant");
}

// Money goes in through toMinorUnits and comes back as minor units / 100.
TEST(RowReader, MoneyColumnsStoreMinorUnits) {
    SchemaTestDb db;
    const QDateTime t = localTime(2024, 5, 1, 8, 0, 0);
    // A price as the caller gives it, the integer expected in the file, and the price expected
    // from the record.
    struct Case {
        double price;
        int64_t stored;
        double readBack;
    };
    // Rounding happens on the way in, to the nearest minor unit with halves away from zero: 19.999
    // is 1999.9 units and is stored as 2000, so it reads back as 20.0; -0.125 is -12.5 units and
    // is stored as -13, so it reads back as -0.13.
    for (const Case& c : {Case{19.999, 2000, 20.0}, Case{19.99, 1999, 19.99}, Case{500, 50000, 500},
                          Case{-0.125, -13, -0.13}}) {
        const QString id = db.insert(productsTable(), ProductsCompanion::insert({.businessId = "b1",
                                                                                 .name = "Tea",
                                                                                 .price = c.price,
                                                                                 .createdAt = t,
                                                                                 .updatedAt = t})
                                                          .toColumns());
        // Products from earlier rounds stay in the table, so the raw query has to select by id.
        const auto raw = db.connection().query("SELECT price FROM products WHERE id = ?", {id});
        EXPECT_EQ(std::get<int64_t>(raw.at(0).at(0)), c.stored) << c.price;
        EXPECT_EQ(Product::fromRow(db.row(productsTable(), id)).price(), c.readBack) << c.price;
    }

    // A 10 % discount in "percent" mode is money too.
    const auto business = BusinessesCompanion::insert(
        {.name = "B", .createdAt = t}, {.discountMode = "percent", .discountValue = 10.0});
    // This is the only business in the file, which is why the query below can do without a WHERE.
    // The value 10.0 is stored as 1000, the same factor of 100 as for a price.
    const QString b = db.insert(businessesTable(), business.toColumns());
    EXPECT_EQ(std::get<int64_t>(
                  db.connection().query("SELECT discount_value FROM businesses").at(0).at(0)),
              1000);
    EXPECT_EQ(BusinessesData::fromRow(db.row(businessesTable(), b)).discountValue(), 10.0);

    // The system never writes a REAL into a money column; one found there is cut toward
    // zero to whole minor units.
    db.connection().run("UPDATE products SET price = 1999.7, cost_price = -5.9");
    // The UPDATE changed every product, so whichever id comes first will do. SQLite keeps 1999.7
    // as a REAL even in an INTEGER column, since converting it would lose the fraction. The reader
    // cuts it to 1999, giving 19.99, and cuts -5.9 to -5, giving -0.05; rounding would give 20.0
    // and -0.06.
    const auto p = Product::fromRow(
        db.row(productsTable(),
               std::get<QString>(db.connection().query("SELECT id FROM products").at(0).at(0))));
    EXPECT_EQ(p.price(), 19.99);
    EXPECT_EQ(p.costPrice(), -0.05);
}

TEST(RowReader, DateTimesAreWholeSecondsReadAsLocalTime) {
    SchemaTestDb db;
    // The two times before the epoch tell truncation from flooring: -500 ms must be stored as 0
    // and -1500 ms as -1, where flooring would give -1 and -2. They are written as UTC but
    // expected back as local time.
    const struct {
        QDateTime written;
        int64_t seconds;
        QDateTime readBack;
    } cases[] = {
        {localTime(2024, 3, 5, 10, 15, 30, 750),
         localTime(2024, 3, 5, 10, 15, 30).toSecsSinceEpoch(), localTime(2024, 3, 5, 10, 15, 30)},
        // Half a second before the epoch: the fraction is dropped toward zero.
        {QDateTime::fromMSecsSinceEpoch(-500, Qt::UTC), 0, QDateTime::fromMSecsSinceEpoch(0)},
        {QDateTime::fromMSecsSinceEpoch(-1500, Qt::UTC), -1, QDateTime::fromMSecsSinceEpoch(-1000)},
    };
    for (const auto& c : cases) {
        // The table allows a device code only once per business, so the code is made from the
        // expected seconds, which differ between the cases: "T0" and "T-1", for instance.
        const QString id = db.insert(
            businessDevicesTable(),
            BusinessDevicesCompanion::insert({.businessId = "b1",
                                              .deviceCode = "T" + QString::number(c.seconds),
                                              .createdAt = c.written})
                .toColumns());
        const auto raw =
            db.connection().query("SELECT created_at FROM business_devices WHERE id = ?", {id});
        EXPECT_EQ(std::get<int64_t>(raw.at(0).at(0)), c.seconds);
        const QDateTime read =
            BusinessDevice::fromRow(db.row(businessDevicesTable(), id)).createdAt();
        EXPECT_EQ(read, c.readBack);
        // QDateTime's == compares instants and ignores the time spec, so the spec needs a check of
        // its own.
        EXPECT_EQ(read.timeSpec(), Qt::LocalTime);
    }
}

TEST(RowReader, BooleansReadAnythingButZeroAsTrue) {
    SchemaTestDb db;
    const QDateTime t = localTime(2024, 5, 1, 8, 0, 0);
    const QString id = db.insert(
        productsTable(),
        ProductsCompanion::insert(
            {.businessId = "b1", .name = "Tea", .price = 1.0, .createdAt = t, .updatedAt = t},
            {.isAvailable = false, .isService = true})
            .toColumns());
    // The first two flags were set against each other, one false and one true, so a reader that
    // mixed up their columns would fail. tracksStock was not set and shows its default.
    const auto p = Product::fromRow(db.row(productsTable(), id));
    EXPECT_FALSE(p.isAvailable());
    EXPECT_TRUE(p.isService());
    EXPECT_TRUE(p.tracksStock());
    // SQLite's CHECK refuses anything but 0 and 1.
    EXPECT_ANY_THROW(db.connection().run("UPDATE products SET is_service = 2"));

    // A row that did not come from the table (an expression, an older file) may hold
    // other values; only 0 is false.
    auto columns = db.row(productsTable(), id);
    // Names and values are parallel lists, copied out so that one value can be replaced without
    // going through the table's CHECK.
    std::vector<QString> names = columns.names();
    std::vector<SqliteValue> values = columns.values();
    // The position in the declaration can serve as an index into the row because the row was
    // selected with * from a table created in declaration order. The stored value was 0, so only
    // the 5 put here can make the flag true.
    values[size_t(productsTable().columnIndex("is_available"))] = int64_t(5);
    EXPECT_TRUE(Product::fromRow(ResultRow(names, values)).isAvailable());
}

TEST(RowReader, PrefixedColumnsOfAJoin) {
    SchemaTestDb db;
    const QDateTime t = localTime(2024, 5, 1, 8, 0, 0);
    // The two optional dining table members are set because their columns have other names,
    // table_name and table_number. The prefix has to be joined to the column name, not to the
    // field name.
    const QString sale = db.insert(
        salesTable(), SalesCompanion::insert({.businessId = "b1",
                                              .totalAmount = 5,
                                              .finalAmount = 5,
                                              .paymentMethod = "Cash",
                                              .createdAt = t,
                                              .deviceId = "d1",
                                              .deviceCode = "T1",
                                              .deviceSequence = 7,
                                              .saleNumber = "TM-T1-00007"},
                                             {.diningTableName = "Patio", .diningTableNumber = 4})
                          .toColumns());
    db.insert(saleItemsTable(),
              SaleItemsCompanion::insert(
                  {.saleId = sale, .productId = "p1", .quantity = 1, .price = 5, .total = 5})
                  .toColumns());

    QStringList select;
    // Builds one alias for each column of both tables, such as s."table_name" AS "s.table_name".
    // The prefix keeps columns of the same name apart in the joined row, and fromRow is later
    // given that prefix without the dot.
    for (const auto& [table, prefix] : {std::pair{&salesTable(), "s"}, {&saleItemsTable(), "i"}}) {
        for (const ColumnInfo& c : table->columns()) {
            select << QString("%1.\"%2\" AS \"%1.%2\"").arg(prefix, c.sqlName);
        }
    }
    SqliteStatement s = db.connection().prepare(
        "SELECT " + select.join(", ") + " FROM sales s JOIN sale_items i ON i.sale_id = s.id");
    // The row can only be read while the statement stands on it, so the test stops here if the
    // join finds nothing.
    ASSERT_TRUE(s.step());
    const ResultRow row = ResultRow::fromStatement(s);
    const Sale joined = Sale::fromRow(row, "s");
    EXPECT_EQ(joined.saleNumber(), "TM-T1-00007");
    EXPECT_EQ(joined.diningTableName(), "Patio");
    EXPECT_EQ(joined.diningTableNumber(), 4);
    EXPECT_EQ(SaleItem::fromRow(row, "i").saleId(), sale);
    // The prefixed read must give the same record as a plain read of the sale, which covers the
    // members not checked one by one above.
    EXPECT_EQ(joined, Sale::fromRow(db.row(salesTable(), sale)));
}

TEST(RowReader, AMissingOrNullRequiredColumnStopsTheRead) {
    SchemaTestDb db;
    // The key of this table is business_id, which is already among the required columns, so no
    // UUID is generated and the returned id is "b1".
    const QString id = db.insert(
        syncStatesTable(),
        SyncStatesCompanion::insert({.businessId = "b1"}, {.lastError = "timeout"}).toColumns());
    const auto full = SyncState::fromRow(db.row(syncStatesTable(), id));
    EXPECT_EQ(full.lastError(), "timeout");
    EXPECT_FALSE(full.lastPullAt());

    // A row without a NOT NULL column, or with NULL in it, gives no record.
    EXPECT_THROW(SyncState::fromRow(db.row(syncStatesTable(), id, "business_id, last_error")),
                 StateError);
    // Built by hand, because the table's own NOT NULL would refuse to store such a row. The names
    // are the three required columns, and only the cursor is NULL.
    EXPECT_THROW(
        SyncState::fromRow(ResultRow({"business_id", "last_pulled_cursor", "last_known_auth_epoch"},
                                     {QString("b1"), SqliteValue(), int64_t(0)})),
        StateError);
    // A nullable column may be left out of the select.
    const auto partial = SyncState::fromRow(
        db.row(syncStatesTable(), id, "business_id, last_pulled_cursor, last_known_auth_epoch"));
    // The stored row does hold "timeout". The member is empty because its column was not selected,
    // so an empty optional does not prove a NULL in the file.
    EXPECT_FALSE(partial.lastError());
    // A value of the wrong type is not silently turned into something else.
    EXPECT_THROW(
        SyncState::fromRow(ResultRow({"business_id", "last_pulled_cursor", "last_known_auth_epoch"},
                                     {QString("b1"), QString("x"), int64_t(0)})),
        StateError);
}
