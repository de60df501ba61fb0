/*
 * Checks what a record offers once it exists: its text form, equality with a matching hash, and
 * its JSON form. Some records are constructed directly, to control members exactly, and others go
 * through SchemaTestDb and fromRow, to show that the forms also hold for stored data. Equality is
 * stricter than comparing instants, since a date's time spec counts as well.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <nlohmann/json.hpp>

#include "core/database/schema/column_conversions.h"
#include "core/database/schema/schema_rows.h"
#include "schema_test_db.h"

namespace {

// A whole second, so that it survives storage unchanged, and local time, the spec that dates read
// from a row have.
const QDateTime kCreated(QDate(2024, 5, 1), QTime(14, 3, 9), Qt::LocalTime);

// Everything but the two arguments is fixed, so two devices built here can differ only in the
// status or the creation time.
BusinessDevice device(QString syncStatus = "pending", QDateTime created = kCreated) {
    return BusinessDevice("D", "b1", "T1", created, syncStatus);
}

}  // namespace

TEST(RowRecord, TextFormOfADevice) {
    EXPECT_EQ(device().toString(),
              "BusinessDevice(id: D, businessId: b1, deviceCode: T1, createdAt: 2024-05-01 "
              "14:03:09.000, syncStatus: pending)");
    // Covers what the device lacks: an empty optional is written as null, a UTC time ends in Z,
    // and text is neither quoted nor escaped. The expected UTC time is computed because it depends
    // on the time zone of the machine.
    const SyncState state("b1", 0, std::nullopt, kCreated.toUTC(), "it's down", 2);
    EXPECT_EQ(state.toString(),
              "SyncState(businessId: b1, lastPulledCursor: 0, lastPullAt: null, lastPushAt: " +
                  kCreated.toUTC().toString("yyyy-MM-dd HH:mm:ss.zzz") +
                  "Z, lastError: it's down, lastKnownAuthEpoch: 2)");
}

TEST(RowRecord, TextsOfValues) {
    // A whole number keeps a ".0" so that it still reads as a double, 10.0 and not 10. A value in
    // exponent form, such as 1e+21, gets no such ending.
    const std::pair<double, const char*> doubles[] = {{19.99, "19.99"},
                                                      {10.0, "10.0"},
                                                      {0.0, "0.0"},
                                                      {-0.5, "-0.5"},
                                                      {0.1, "0.1"},
                                                      {1e21, "1e+21"},
                                                      {123456789.0, "123456789.0"}};
    for (const auto& [value, text] : doubles) EXPECT_EQ(doubleText(value), text) << value;
    // Milliseconds are padded to three digits, 67 becoming .067, and are written even when they
    // are zero. Only the UTC time carries a Z.
    EXPECT_EQ(dateTimeText(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 67), Qt::LocalTime)),
              "2024-01-02 03:04:05.067");
    EXPECT_EQ(dateTimeText(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC)),
              "2024-01-02 03:04:05.000Z");
}

TEST(RowRecord, TwoReadsOfOneRowAreEqualWithEqualHashes) {
    SchemaTestDb db;
    const QString id = db.insert(
        productsTable(), ProductsCompanion::insert({.businessId = "b1",
                                                    .name = "Tea",
                                                    .price = 2.5,
                                                    .createdAt = kCreated,
                                                    .updatedAt = kCreated},
                                                   {.description = "Green", .costPrice = 1.25})
                             .toColumns());
    // Two separate reads give two independent objects, so the equality below has to come from the
    // values.
    const Product a = Product::fromRow(db.row(productsTable(), id));
    const Product b = Product::fromRow(db.row(productsTable(), id));
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(a, a);
    // QSet relies on qHash and == agreeing; if equal records had different hashes, both could end
    // up in the set.
    EXPECT_EQ(QSet<Product>({a, b}).size(), 1);
}

TEST(RowRecord, EqualityMemberByMember) {
    struct Case {
        const char* what;
        BusinessDevice other;
        bool equal;
    };
    // Each entry changes at most one member against the default device. The UTC entry is the same
    // instant, which QDateTime's own == would accept, yet the records must differ.
    const Case cases[] = {
        {"identical", device(), true},
        {"sync status", device("synced"), false},
        {"one second later", device("pending", kCreated.addSecs(1)), false},
        {"same instant in UTC", device("pending", kCreated.toUTC()), false},
        // The record the device numbering builds keeps the fraction of a second; the one
        // read back from the file does not.
        {"fraction of a second", device("pending", kCreated.addMSecs(250)), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(device() == c.other, c.equal) << c.what;
        // Hashes are compared for equal records only, because different records are allowed to
        // share a hash.
        if (c.equal) {
            EXPECT_EQ(qHash(device()), qHash(c.other)) << c.what;
        }
    }

    // Doubles compare numerically: 0.0 equals -0.0, with the same hash.
    const auto split = [](double amount) {
        return SalePaymentSplit("s1", "sale", "Cash", amount, "pending");
    };
    EXPECT_EQ(split(0.0), split(-0.0));
    // The two zeros differ in their sign bit, so a hash over the raw bytes would break the rule
    // that equal records hash alike.
    EXPECT_EQ(qHash(split(0.0)), qHash(split(-0.0)));
    EXPECT_NE(split(0.1), split(0.2));
    // An empty member equals only an empty member.
    const auto withError = [](std::optional<QString> e) {
        return SyncState("b1", 0, {}, {}, e, 0);
    };
    EXPECT_EQ(withError(std::nullopt), withError(std::nullopt));
    // An optional holding an empty string is still filled, so it differs from one holding nothing.
    EXPECT_NE(withError(std::nullopt), withError(QString()));
}

TEST(RowRecord, ToJsonUsesFieldNamesInMemberOrder) {
    SchemaTestDb db;
    const QString id =
        db.insert(syncStatesTable(),
                  SyncStatesCompanion::insert({.businessId = "b1"},
                                              {.lastPulledCursor = 9, .lastPushAt = kCreated})
                      .toColumns());
    const auto json = SyncState::fromRow(db.row(syncStatesTable(), id)).toJson();
    // The whole text is compared because the order of the keys matters: sorted by name, lastError
    // would come before lastPulledCursor. Dates are written as milliseconds since the epoch, hence
    // the seconds times 1000, and empty members appear as null instead of being left out.
    EXPECT_EQ(json.dump(),
              "{\"businessId\":\"b1\",\"lastPulledCursor\":9,\"lastPullAt\":null,\"lastPushAt\":" +
                  std::to_string(kCreated.toSecsSinceEpoch() * 1000) +
                  ",\"lastError\":null,\"lastKnownAuthEpoch\":0}");

    // The arguments are positional and follow the order of the table's columns, with many
    // neighbours of the same type, so a new or moved column means changing this call too.
    const Sale sale("s1", "b1", 19.99, 0, 0, 0, 19.99, "Cash", kCreated, std::nullopt, "d1", "T1",
                    1, "TM-T1-00001", std::nullopt, std::nullopt, "cash", 19.99, 0, "paid",
                    "closed", "Patio", 4, "pending");
    const auto s = sale.toJson();
    EXPECT_EQ(s["totalAmount"], 19.99);
    EXPECT_EQ(s["diningTableName"], "Patio");
    EXPECT_EQ(s["diningTableNumber"], 4);
    // In alphabetical order balanceAmount would come first, so this shows that member order is
    // kept.
    EXPECT_EQ(s.begin().key(), "id");
    // Ties the JSON to the declaration: each of the 24 columns has its own key, including those
    // whose value is null.
    EXPECT_EQ(s.size(), salesTable().columns().size());
    // A percentage is a REAL column and not money, so 7.5 is stored as it is, without the factor
    // of 100.
    EXPECT_EQ(BusinessesData::fromRow(
                  db.row(businessesTable(),
                         db.insert(businessesTable(),
                                   BusinessesCompanion::insert({.name = "B", .createdAt = kCreated},
                                                               {.taxPercent = 7.5})
                                       .toColumns())))
                  .toJson()["taxPercent"],
              7.5);
}
