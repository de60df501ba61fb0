/*
 * Checks the test that change sets go through before SQLite sees them. checkIntegrity compares a
 * list of columns with its table and returns the failures, while validateIntegrity does this for a
 * whole change set and throws InvalidDataException with a message. The tests cover which gaps are
 * reported, which are left to SQLite, and how secrets are masked in the message. The two small
 * helpers turn failures and exceptions into text that can be compared.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/database/schema/integrity_check.h"
#include "core/database/schema/schema_rows.h"
#include "core/errors/sqlite_exception.h"
#include "schema_test_db.h"

namespace {

const QDateTime kCreated(QDate(2024, 5, 1), QTime(14, 3, 9), Qt::LocalTime);

QStringList failedFields(const std::vector<IntegrityFailure>& failures) {
    QStringList out;
    for (const auto& f : failures) out << f.fieldName + ": " + f.reason;
    return out;
}

// Returns the message of the refusal, or an empty string if the change set passes. Errors of
// another type, such as the one for money that is not finite, are not caught and reach the caller.
QString refusal(const auto& changeSet, bool inserting) {
    try {
        validateIntegrity(changeSet, inserting);
    } catch (const InvalidDataException& e) {
        return e.message();
    }
    return {};
}

}  // namespace

// Field names in the report, money columns never, inserts and replacements only for
// missing columns.
TEST(Integrity, ReportsMissingAndNullColumnsByFieldName) {
    struct Case {
        const char* what;
        const TableInfo& table;
        ColumnValues columns;
        // True for inserts and replacements, where a missing column counts as a failure; false for
        // partial updates, where a column left out is simply not changed.
        bool inserting;
        QStringList failures;
    };
    const int64_t t = kCreated.toSecsSinceEpoch();
    // The first product lacks both name and price, yet just the name is reported, since price is a
    // money column. An update may leave name out but not set it to null. A replacement counts as
    // an insert, so it must carry created_at even though it gives an id.
    const Case cases[] = {
        {"product without name or price",
         productsTable(),
         {{"business_id", QString("b1")}, {"created_at", t}, {"updated_at", t}},
         true,
         {"name: missing"}},
        {"sale with nothing",
         salesTable(),
         {},
         true,
         {"businessId: missing", "paymentMethod: missing", "createdAt: missing",
          "deviceId: missing", "deviceCode: missing", "deviceSequence: missing",
          "saleNumber: missing"}},
        {"expense with nothing",
         expensesTable(),
         {},
         true,
         {"businessId: missing", "category: missing", "expenseDate: missing", "createdAt: missing",
          "updatedAt: missing"}},
        {"split with nothing",
         salePaymentSplitsTable(),
         {},
         true,
         {"saleId: missing", "methodName: missing"}},
        {"partial update setting a name to null",
         productsTable(),
         {{"name", SqliteValue()}},
         false,
         {"name: not nullable"}},
        {"partial update without created_at",
         productsTable(),
         {{"name", QString("Tea")}},
         false,
         {}},
        {"replacement without created_at",
         categoriesTable(),
         {{"id", QString("c1")}, {"business_id", QString("b1")}, {"name", QString("Drinks")}},
         true,
         {"createdAt: missing"}},
        {"null in a nullable column",
         salesTable(),
         {{"table_name", SqliteValue()}, {"user_id", SqliteValue()}},
         false,
         {}},
        {"null money is left to SQLite",
         salesTable(),
         {{"total_amount", SqliteValue()}},
         false,
         {}},
        {"sync state needs only its key",
         syncStatesTable(),
         {{"business_id", QString("b1")}},
         true,
         {}},
    };
    for (const Case& c : cases) {
        // All failures are returned, not just the first, and their order is compared too, so each
        // expected list must follow the order in which the check reports them.
        EXPECT_EQ(failedFields(checkIntegrity(c.table, c.columns, c.inserting)), c.failures)
            << c.what;
    }
}

TEST(Integrity, ARefusedInsertNeverReachesSqlite) {
    SchemaTestDb db;
    // The plain constructor accepts any subset of members, which is how a product without a name
    // can be built here.
    const auto noName = ProductsCompanion(
        {.businessId = "b1", .price = 2.0, .createdAt = kCreated, .updatedAt = kCreated});
    const QString message = refusal(noName, true);
    // The message starts with the text form of the change set and ends with one line for each
    // failure.
    EXPECT_TRUE(message.startsWith("ProductsCompanion(id: Value.absent(), businessId: Value(b1)"))
        << qPrintable(message);
    EXPECT_TRUE(message.endsWith("\nname: missing")) << qPrintable(message);
    EXPECT_TRUE(db.connection().query("SELECT * FROM products").empty());

    // Without a price the check passes and SQLite refuses the row itself.
    const auto noPrice = ProductsCompanion(
        {.businessId = "b1", .name = "Tea", .createdAt = kCreated, .updatedAt = kCreated});
    // Passing this check does not mean that SQLite will take the row: the missing price shows up
    // only at the insert below.
    EXPECT_NO_THROW(validateIntegrity(noPrice, true));
    try {
        db.insert(productsTable(), noPrice.toColumns());
        // Reached only if the insert did not throw; without it the test would pass with the
        // constraint gone.
        ADD_FAILURE() << "SQLite accepted a product without a price";
    } catch (const SqliteException& e) {
        EXPECT_EQ(e.primaryCode(), SQLITE_CONSTRAINT);
        // SQLite names the column as table.column, in contrast to the member names in the
        // integrity report.
        EXPECT_TRUE(e.sqliteMessage().contains("products.price")) << qPrintable(e.sqliteMessage());
    }

    // The insert constructor always gives the required members.
    EXPECT_NO_THROW(validateIntegrity(ProductsCompanion::insert({.businessId = "b1",
                                                                 .name = "Tea",
                                                                 .price = 2.0,
                                                                 .createdAt = kCreated,
                                                                 .updatedAt = kCreated}),
                                      true));
}

// The refusal message goes to logs and error notices: secrets stay masked there, while
// toString() keeps the exact text form.
TEST(Integrity, RefusalMessageMasksSecrets) {
    // createdAt is left out so that the check refuses the change set; a complete one would give no
    // message to look at.
    const auto staff = StaffUsersCompanion({.businessId = "b1",
                                            .displayName = "Ana",
                                            .role = "cashier",
                                            .pinSalt = "salt-123",
                                            .pinHash = "hash-456"});
    const QString message = refusal(staff, true);
    EXPECT_TRUE(message.contains("pinSalt: Value(***), pinHash: Value(***)"))
        << qPrintable(message);
    // Looks for the secrets anywhere in the message, so a second, unmasked copy would be caught as
    // well.
    EXPECT_FALSE(message.contains("salt-123") || message.contains("hash-456"));
    EXPECT_TRUE(message.endsWith("\ncreatedAt: missing"));
    EXPECT_TRUE(staff.toString().contains("pinSalt: Value(salt-123), pinHash: Value(hash-456)"));

    const auto business = BusinessesCompanion({.syncCode = "482913", .recoveryCodeHash = "abc"});
    const QString businessMessage = refusal(business, true);
    EXPECT_TRUE(businessMessage.contains("syncCode: Value(***)"));
    EXPECT_TRUE(businessMessage.contains("recoveryCodeHash: Value(***)"));
    EXPECT_FALSE(businessMessage.contains("482913") || businessMessage.contains("abc"));
    // With two failures each has its own line, and the missing id is not among them.
    EXPECT_TRUE(businessMessage.endsWith("\nname: missing\ncreatedAt: missing"));

    // Rows, unlike change sets, hold plain values, so no Value(...) surrounds the mask. Masking
    // has to be asked for with toRedactedString; toString prints the salt and hash as they are.
    const StaffUser row("u1", "b1", "Ana", "admin", "salt-123", "hash-456", true, kCreated,
                        "pending");
    EXPECT_TRUE(row.toRedactedString().contains("pinSalt: ***, pinHash: ***"));
    EXPECT_TRUE(row.toString().contains("pinSalt: salt-123, pinHash: hash-456"));
}
