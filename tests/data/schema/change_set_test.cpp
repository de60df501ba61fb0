/*
 * Checks how change sets turn their members into columns for an insert or update, and how they
 * copy, compare, hash and print themselves. A member is absent, empty or holds a value: absent
 * ones give no column, empty ones give NULL, and the rest are converted to their stored form by
 * toColumns. Most tests look at that list directly, and one writes it to a database and reads the
 * row back. The assertions at the end run at compile time and fix which types offer copyWith.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <limits>

#include "core/database/schema/integrity_check.h"
#include "core/database/schema/schema_rows.h"
#include "core/errors/unsupported_operation_error.h"
#include "schema_test_db.h"

namespace {

QStringList names(const ColumnValues& columns) {
    QStringList out;
    for (const auto& [name, value] : columns) out << name;
    return out;
}

// A local time, so the text form expected further down reads 14:03:09 in whatever zone the tests
// run; checks on stored seconds derive them from this value instead of a fixed number.
const QDateTime kCreated(QDate(2024, 5, 1), QTime(14, 3, 9), Qt::LocalTime);

}  // namespace

TEST(ChangeSet, InsertNamesItsColumnsAndCopyWithSetsTheId) {
    const auto change = BusinessesCompanion::insert({.name = "Shop", .createdAt = kCreated});
    EXPECT_EQ(names(change.toColumns()), QStringList({"name", "created_at"}));

    const auto withId = change.copyWith({.id = "b-1"});
    // The id was set last but comes first: columns keep a fixed order, not the order in which
    // members were given.
    EXPECT_EQ(names(withId.toColumns()), QStringList({"id", "name", "created_at"}));
    EXPECT_EQ(withId.id().value(), "b-1");
    EXPECT_FALSE(change.id().isPresent());  // the original is unchanged
    EXPECT_EQ(names(change.toColumns()), QStringList({"name", "created_at"}));

    // copyWith can also take a member away again or set it empty.
    const auto cleared = withId.copyWith({.id = Value<QString>::absent(), .logo = std::nullopt});
    // The absent id drops out of the list, while the empty logo stays in it between name and
    // created_at, which is why index 1 is read below.
    EXPECT_EQ(names(cleared.toColumns()), QStringList({"name", "logo", "created_at"}));
    EXPECT_TRUE(isNull(cleared.toColumns()[1].second));

    EXPECT_TRUE(BusinessesCompanion().toColumns().empty());
    EXPECT_TRUE(SalesCompanion().toColumns().empty());
}

// The bound forms: money in minor units, date-times in seconds, booleans 1/0, empty as NULL.
TEST(ChangeSet, ColumnValuesHoldTheStoredForms) {
    // 19.99 * 100 in doubles falls just short of 1999, so cutting off the fraction would store
    // 1998; the expected 1999 needs rounding.
    const auto change = SalesCompanion({.totalAmount = 19.99,
                                        .createdAt = kCreated,
                                        .userId = std::nullopt,
                                        .deviceSequence = 42,
                                        .diningTableName = "T4",
                                        .syncStatus = "pending"});
    // The member diningTableName is written to the column table_name, so the two names must not be
    // mixed up in hand-written column lists.
    const ColumnValues expected = {
        {"total_amount", int64_t(1999)}, {"created_at", int64_t(kCreated.toSecsSinceEpoch())},
        {"user_id", SqliteValue()},      {"device_sequence", int64_t(42)},
        {"table_name", QString("T4")},   {"sync_status", QString("pending")},
    };
    EXPECT_EQ(change.toColumns(), expected);

    // Booleans are bound as 1 and 0.
    const ColumnValues flagColumns = {
        {"discount_enabled", int64_t(0)}, {"tax_percent", 7.5}, {"sync_enabled", int64_t(1)}};
    // A percentage is bound as the plain double 7.5, not multiplied by 100 as money is.
    EXPECT_EQ(
        BusinessesCompanion({.discountEnabled = false, .taxPercent = 7.5, .syncEnabled = true})
            .toColumns(),
        flagColumns);
}

TEST(ChangeSet, NonFiniteMoneyIsRefusedBeforeAnyStatement) {
    SchemaTestDb db;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf, -inf}) {
        // Building the change set with a bad price does not throw; the error comes when the price
        // is converted to minor units, for which NaN and the infinities have no integer.
        const auto change = ProductsCompanion::insert({.businessId = "b1",
                                                       .name = "Tea",
                                                       .price = bad,
                                                       .createdAt = kCreated,
                                                       .updatedAt = kCreated});
        EXPECT_THROW(change.toColumns(), UnsupportedOperationError);
        // The integrity check gives the same error for such a price, not its own
        // InvalidDataException.
        EXPECT_THROW(validateIntegrity(change, true), UnsupportedOperationError);
    }
    EXPECT_THROW(ExpensesCompanion({.amount = nan}).toColumns(), UnsupportedOperationError);
    EXPECT_TRUE(db.connection().query("SELECT * FROM products").empty());

    // A date-time without an instant would be stored as some arbitrary second.
    EXPECT_THROW(BusinessDevicesCompanion::insert(
                     {.businessId = "b1", .deviceCode = "T1", .createdAt = QDateTime()})
                     .toColumns(),
                 ArgumentError);
}

// In an update, an empty member writes NULL and an absent one leaves the column alone.
TEST(ChangeSet, EmptyWritesNullAbsentKeepsTheStoredValue) {
    SchemaTestDb db;
    // The first braces hold the members an insert requires and the second the optional ones.
    const QString id = db.insert(
        businessesTable(), BusinessesCompanion::insert({.name = "Shop", .createdAt = kCreated},
                                                       {.logo = "logo.png", .phone = "555"})
                               .toColumns());
    // The list holds the logo column alone, so the update has nothing to write to phone and 555
    // survives.
    db.update(businessesTable(), id, BusinessesCompanion({.logo = std::nullopt}).toColumns());
    const auto b = BusinessesData::fromRow(db.row(businessesTable(), id));
    EXPECT_FALSE(b.logo());
    EXPECT_EQ(b.phone(), "555");
}

TEST(ChangeSet, EqualityComparesTheColumnsTheyWouldWrite) {
    // Builds products that differ in price alone: 1.001 and 1.004 round to 100 minor units, 1.006
    // to 101.
    const auto at = [](double price) {
        return ProductsCompanion::insert({.businessId = "b1",
                                          .name = "Tea",
                                          .price = price,
                                          .createdAt = kCreated,
                                          .updatedAt = kCreated});
    };
    // Both are 100 minor units.
    EXPECT_EQ(at(1.001), at(1.004));
    // Equal change sets must have equal hashes, or a QSet could keep both.
    EXPECT_EQ(qHash(at(1.001)), qHash(at(1.004)));
    EXPECT_NE(at(1.001), at(1.006));

    struct Case {
        const char* what;
        CategoriesCompanion a, b;
        bool equal;
    };
    const QDateTime utc = kCreated.toUTC();
    // Date-times are compared more strictly than they are stored: the local and UTC forms of one
    // instant, or two times a millisecond apart within the same second, give the same stored
    // seconds yet count as different. A set rowid also makes a difference, even against an
    // otherwise empty change set.
    const Case cases[] = {
        {"same members", CategoriesCompanion({.name = "Drinks"}),
         CategoriesCompanion({.name = "Drinks"}), true},
        {"absent vs present", CategoriesCompanion({.name = "Drinks"}),
         CategoriesCompanion({.name = "Drinks", .iconName = "local_bar"}), false},
        {"different text", CategoriesCompanion({.name = "Drinks"}),
         CategoriesCompanion({.name = "Food"}), false},
        {"same instant, local and UTC", CategoriesCompanion({.createdAt = kCreated}),
         CategoriesCompanion({.createdAt = utc}), false},
        {"milliseconds apart", CategoriesCompanion({.createdAt = kCreated}),
         CategoriesCompanion({.createdAt = kCreated.addMSecs(1)}), false},
        {"rowid", CategoriesCompanion({.rowid = 3}), CategoriesCompanion(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.what;
        if (c.equal) {
            EXPECT_EQ(qHash(c.a), qHash(c.b)) << c.what;
        }
    }
    QSet<CategoriesCompanion> set{CategoriesCompanion({.name = "Drinks"}),
                                  CategoriesCompanion({.name = "Drinks"}),
                                  CategoriesCompanion({.name = "Food"})};
    // Of the three entries given, the two for Drinks collapse into one.
    EXPECT_EQ(set.size(), 2);
}

TEST(ChangeSet, TextFormShowsEveryMemberAndRowidLast) {
    const QDateTime c = kCreated;
    // Absent members are printed too, under their member names and not their column names, and the
    // date-time appears in local time with milliseconds.
    EXPECT_EQ(CategoriesCompanion::insert({.businessId = "b1", .name = "Drinks", .createdAt = c})
                  .toString(),
              "CategoriesCompanion(id: Value.absent(), businessId: Value(b1), name: "
              "Value(Drinks), iconName: Value.absent(), createdAt: Value(2024-05-01 "
              "14:03:09.000), syncStatus: Value.absent(), rowid: Value.absent())");
    // An empty member prints as Value(null) and an absent one as Value.absent(), so the text keeps
    // the two apart. The apostrophe is neither quoted nor escaped.
    EXPECT_EQ(SyncStatesCompanion({.businessId = "b1",
                                   .lastPullAt = std::nullopt,
                                   .lastError = "it's down",
                                   .lastKnownAuthEpoch = 3})
                  .toString(),
              "SyncStatesCompanion(businessId: Value(b1), lastPulledCursor: Value.absent(), "
              "lastPullAt: Value(null), lastPushAt: Value.absent(), lastError: Value(it's down), "
              "lastKnownAuthEpoch: Value(3), rowid: Value.absent())");
    // The amount was given as the integer 10 but is held as a double, hence 10.0 in the text.
    EXPECT_EQ(SalesCompanion({.totalAmount = 10, .diningTableName = "T4"}).toString(),
              "SalesCompanion(id: Value.absent(), businessId: Value.absent(), totalAmount: "
              "Value(10.0), discountAmount: Value.absent(), serviceChargeAmount: Value.absent(), "
              "taxAmount: Value.absent(), finalAmount: Value.absent(), paymentMethod: "
              "Value.absent(), createdAt: Value.absent(), userId: Value.absent(), deviceId: "
              "Value.absent(), deviceCode: Value.absent(), deviceSequence: Value.absent(), "
              "saleNumber: Value.absent(), refundedAt: Value.absent(), customerId: "
              "Value.absent(), saleType: Value.absent(), paidAmount: Value.absent(), "
              "balanceAmount: Value.absent(), paymentStatus: Value.absent(), orderStatus: "
              "Value.absent(), diningTableName: Value(T4), diningTableNumber: Value.absent(), "
              "syncStatus: Value.absent(), rowid: Value.absent())");
}

// The change sets with copy-with are exactly the six whose inserts set their own id.
template <typename T>
concept HasCopyWith = requires(const T& t) {
    // The empty braces must convert to whatever copyWith takes, and t is const, so a type
    // qualifies only if copyWith can be called on a const object.
    t.copyWith({});
};
// A type that gains or loses copyWith stops the build here, before any test runs, so both lists
// must change together with the types.
static_assert(HasCopyWith<BusinessesCompanion> && HasCopyWith<StaffUsersCompanion> &&
              HasCopyWith<CategoriesCompanion> && HasCopyWith<CustomersCompanion> &&
              HasCopyWith<ProductsCompanion> && HasCopyWith<RestaurantTablesCompanion>);
static_assert(!HasCopyWith<BusinessDevicesCompanion> && !HasCopyWith<SyncStatesCompanion> &&
              !HasCopyWith<PaymentMethodsCompanion> && !HasCopyWith<SalesCompanion> &&
              !HasCopyWith<SalePaymentSplitsCompanion> && !HasCopyWith<SaleItemsCompanion> &&
              !HasCopyWith<StockAdjustmentsCompanion> && !HasCopyWith<ExpensesCompanion>);
// Rows have none.
static_assert(!HasCopyWith<BusinessesData> && !HasCopyWith<Sale>);
