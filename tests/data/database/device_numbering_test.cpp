/*
 * Tests how a business's device row is created, found and remembered. The rows live in
 * business_devices, while the id of the device to use is kept in the preferences under a key that
 * ends in the business id, so the tests look at both stores. The helpers add and count rows with
 * plain SQL, independently of the methods being tested.
 */
#include "core/database/device_numbering.h"

#include <gtest/gtest.h>

#include "database_test_support.h"

namespace {
// Captures by copy because the job runs on the database's worker; awaiting it means the row is
// stored before the next step. createdAt is in seconds since the epoch.
void addDevice(AppDatabase& db, const QString& id, const QString& businessId, const QString& code,
               int64_t createdAt) {
    await(db.run([=](DbSession& s) {
        s.execute(
            "INSERT INTO business_devices (id, business_id, device_code, created_at) "
            "VALUES (?, ?, ?, ?)",
            {id, businessId, code, createdAt});
    }));
}

int64_t deviceRows(AppDatabase& db) {
    return await(
        db.run([](DbSession& s) { return s.selectInt("SELECT COUNT(*) FROM business_devices"); }));
}
}  // namespace

TEST(DeviceNumbering, PreferenceKeysAppendTheBusinessId) {
    EXPECT_EQ(numberingDevicePreferenceKey("b-1"), "tallymar_numbering_device_b-1");
    EXPECT_EQ(restoredBusinessPreferenceKey("b-1"), "tallymar_restored_business_b-1");
}

TEST(DeviceNumbering, EnsureLocalDeviceNormalisesTheCodeAndCreatesOneRow) {
    DatabaseFixture f;
    // The code is trimmed and upper-cased before it is stored, so "  t2 " becomes "T2" and the
    // later call with "T2" finds the same row.
    const BusinessDevice made = await(f.db->ensureLocalBusinessDevice("b1", "  t2 "));
    EXPECT_EQ(made.deviceCode(), "T2");
    EXPECT_EQ(made.businessId(), "b1");
    EXPECT_EQ(made.syncStatus(), "pending");
    EXPECT_EQ(made.id().size(), 36);
    EXPECT_EQ(f.preferences->getString(numberingDevicePreferenceKey("b1")), made.id());

    const BusinessDevice again = await(f.db->ensureLocalBusinessDevice("b1", "T2"));
    EXPECT_EQ(again.id(), made.id());
    EXPECT_EQ(deviceRows(*f.db), 1);

    // Another business may use the same code.
    const BusinessDevice other = await(f.db->ensureLocalBusinessDevice("b2", "t2"));
    EXPECT_NE(other.id(), made.id());
    EXPECT_EQ(deviceRows(*f.db), 2);
}

TEST(DeviceNumbering, EnsureLocalDeviceAdoptsAnExistingRowOfThatCode) {
    DatabaseFixture f;
    addDevice(*f.db, "d-existing", "b1", "T3", 100);
    const BusinessDevice found = await(f.db->ensureLocalBusinessDevice("b1", "t3"));
    EXPECT_EQ(found.id(), "d-existing");
    EXPECT_EQ(found.createdAt().toSecsSinceEpoch(), 100);
    EXPECT_EQ(f.preferences->getString(numberingDevicePreferenceKey("b1")), "d-existing");
    EXPECT_EQ(deviceRows(*f.db), 1);
}

TEST(DeviceNumbering, PreferredDeviceIsTheRememberedOneElseTheOldest) {
    DatabaseFixture f;
    EXPECT_FALSE(await(f.db->preferredBusinessDeviceForSync("b1")).has_value());

    // The newer row goes in first, so picking d-old shows that created_at decides and not
    // insertion order. d-other is older than both (10 against 1000 and 2000) but belongs to b2, so
    // it must not be chosen.
    addDevice(*f.db, "d-new", "b1", "T2", 2000);
    addDevice(*f.db, "d-old", "b1", "T1", 1000);
    addDevice(*f.db, "d-other", "b2", "T1", 10);
    EXPECT_EQ(await(f.db->preferredBusinessDeviceForSync("b1"))->id(), "d-old");

    // The remembered id wins over age: d-new is returned although d-old was created earlier.
    f.preferences->setString(numberingDevicePreferenceKey("b1"), "d-new");
    EXPECT_EQ(await(f.db->preferredBusinessDeviceForSync("b1"))->id(), "d-new");

    // A remembered row that is gone falls back without repairing the key.
    f.preferences->setString(numberingDevicePreferenceKey("b1"), "d-gone");
    EXPECT_EQ(await(f.db->preferredBusinessDeviceForSync("b1"))->id(), "d-old");
    EXPECT_EQ(f.preferences->getString(numberingDevicePreferenceKey("b1")), "d-gone");
    EXPECT_EQ(deviceRows(*f.db), 3) << "it writes nothing";
}

TEST(DeviceNumbering, MarkRestoredSetsTheFlagOfThatBusinessOnly) {
    DatabaseFixture f;
    await(f.db->markBusinessAsRestoredLocally("b1"));
    EXPECT_EQ(f.preferences->getBool(restoredBusinessPreferenceKey("b1")), true);
    // The flag for b2 is absent, which is distinct from a stored false.
    EXPECT_FALSE(f.preferences->getBool(restoredBusinessPreferenceKey("b2")).has_value());
}
