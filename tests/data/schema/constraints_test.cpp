/*
 * Checks which rows the schema's own constraints let in, by inserting into a real SQLite database
 * and noting whether it refuses. A table of steps pairs each row with the expected outcome, and
 * accepted turns the insert into a yes or no. The steps share one database, so a refusal depends
 * on rows accepted earlier and their order must be kept.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/database/schema/schema_rows.h"
#include "core/errors/sqlite_exception.h"
#include "schema_test_db.h"

namespace {

const QDateTime kAt(QDate(2024, 5, 1), QTime(9, 0), Qt::LocalTime);

// Leaves open just the values the sales steps vary: business, device id, sequence and sale number.
// The device code stays T1 for every device.
SalesCompanion sale(QString business, QString device, int64_t sequence, QString number) {
    return SalesCompanion::insert({.businessId = business,
                                   .totalAmount = 1,
                                   .finalAmount = 1,
                                   .paymentMethod = "Cash",
                                   .createdAt = kAt,
                                   .deviceId = device,
                                   .deviceCode = "T1",
                                   .deviceSequence = sequence,
                                   .saleNumber = number});
}

// Returns false for an SqliteException alone; other exceptions end the test. The primary code
// covers unique and check violations alike, and a different SQLite error, such as a misspelt
// column, fails the expectation instead of passing as a refusal.
bool accepted(SchemaTestDb& db, const TableInfo& table, const ColumnValues& columns) {
    try {
        db.insert(table, columns);
        return true;
    } catch (const SqliteException& e) {
        EXPECT_EQ(e.primaryCode(), SQLITE_CONSTRAINT) << qPrintable(e.sqliteMessage());
        return false;
    }
}

}  // namespace

// Each step runs against the rows the steps before it left.
TEST(Constraints, CompositeUniqueKeys) {
    SchemaTestDb db;
    struct Step {
        const char* what;
        const TableInfo& table;
        ColumnValues columns;
        bool accepted;
    };
    // Each refused sale repeats one key at a time: sequence 1 of d1 comes with the new number
    // TM-T1-00009, and the number TM-T1-00001 comes back with the new sequence 2. If both were
    // repeated, one constraint could hide the loss of the other. The last step writes its columns
    // by hand because a bool member could not carry a 2.
    const Step steps[] = {
        {"first device T1", businessDevicesTable(),
         BusinessDevicesCompanion::insert(
             {.businessId = "b1", .deviceCode = "T1", .createdAt = kAt})
             .toColumns(),
         true},
        {"T1 again in the same business", businessDevicesTable(),
         BusinessDevicesCompanion::insert(
             {.businessId = "b1", .deviceCode = "T1", .createdAt = kAt})
             .toColumns(),
         false},
        {"T1 in another business", businessDevicesTable(),
         BusinessDevicesCompanion::insert(
             {.businessId = "b2", .deviceCode = "T1", .createdAt = kAt})
             .toColumns(),
         true},
        {"table Patio", restaurantTablesTable(),
         RestaurantTablesCompanion::insert(
             {.businessId = "b1", .name = "Patio", .tableNumber = 1, .createdAt = kAt})
             .toColumns(),
         true},
        {"Patio again", restaurantTablesTable(),
         RestaurantTablesCompanion::insert(
             {.businessId = "b1", .name = "Patio", .tableNumber = 2, .createdAt = kAt})
             .toColumns(),
         false},
        {"Patio elsewhere", restaurantTablesTable(),
         RestaurantTablesCompanion::insert(
             {.businessId = "b2", .name = "Patio", .tableNumber = 1, .createdAt = kAt})
             .toColumns(),
         true},
        {"sale 1 of d1", salesTable(), sale("b1", "d1", 1, "TM-T1-00001").toColumns(), true},
        {"sale 1 of d2", salesTable(), sale("b1", "d2", 1, "TM-T2-00001").toColumns(), true},
        {"sequence 1 of d1 again", salesTable(), sale("b1", "d1", 1, "TM-T1-00009").toColumns(),
         false},
        {"sale number again", salesTable(), sale("b1", "d1", 2, "TM-T1-00001").toColumns(), false},
        {"same number in another business", salesTable(),
         sale("b2", "d9", 1, "TM-T1-00001").toColumns(), true},
        {"boolean 2", customersTable(),
         ColumnValues{{"business_id", QString("b1")},
                      {"name", QString("Walk-in")},
                      {"is_walk_in", int64_t(2)},
                      {"created_at", kAt.toSecsSinceEpoch()}},
         false},
    };
    for (const Step& s : steps) EXPECT_EQ(accepted(db, s.table, s.columns), s.accepted) << s.what;
}
