/*
 * Runs the startup seed over small databases and checks which staff the business "b" ends up with
 * and which PIN opens the account. A table of cases covers the choice between leaving a business
 * alone, copying an administrator from another business and creating the fallback "Owner". Further
 * tests cover where the fallback PIN comes from and what the force flag changes.
 */
#include "core/database/startup_seed.h"

#include <gtest/gtest.h>

#include "business_test_support.h"

using namespace business_test;

TEST(StartupSeed, GivesEveryBusinessWithoutStaffAnAdministrator) {
    struct Case {
        const char* name;
        std::function<void(TestDb&)> arrange;
        const char* staffOfB;  // after the seed
        const char* pin;       // opens B's first account
    };
    // A staff row of any kind, even a cashier or an inactive account, keeps the seed away from
    // that business. Otherwise an administrator of another business is copied along with the PIN:
    // Ann, created at 200, is chosen over Bob, created at 300, although Bob is inserted first.
    // With cashiers only elsewhere, the fallback account is used.
    const Case cases[] = {
        {"an empty file", [](TestDb&) {}, "", nullptr},
        {"a cashier and no administrator",
         [](TestDb& t) {
             addBusiness(t, "b", 100);
             addStaff(t, "b", "Cy", "cashier", "1111", 100);
         },
         "Cy:cashier", nullptr},
        {"the only business, without staff", [](TestDb& t) { addBusiness(t, "b", 100); },
         "Owner:admin", "7391"},
        {"an older business with administrators",
         [](TestDb& t) {
             addBusiness(t, "a", 100);
             addBusiness(t, "b", 200);
             addStaff(t, "a", "Bob", "admin", "2222", 300);
             addStaff(t, "a", "Ann", "admin", "1357", 200);
         },
         "Ann:admin", "1357"},
        {"the other business has cashiers only",
         [](TestDb& t) {
             addBusiness(t, "a", 100);
             addBusiness(t, "b", 200);
             addStaff(t, "a", "Cy", "cashier", "1111", 100);
         },
         "Owner:admin", "7391"},
        {"only inactive staff",
         [](TestDb& t) {
             addBusiness(t, "b", 100);
             addStaff(t, "b", "Old", "admin", "1111", 100, /*active=*/false);
         },
         "Old:admin", nullptr},
    };
    for (const Case& c : cases) {
        TestDb t;
        c.arrange(t);
        await(seedDatabaseIfEmpty(*t.db, AppConfig::forThisBuild()));
        EXPECT_EQ(staffOf(t, "b"), c.staffOfB) << c.name;
        // A null pin means that the case has no seeded account to open. Otherwise the name is cut
        // from the expected text, so "Ann:admin" gives "Ann".
        if (c.pin) {
            EXPECT_TRUE(pinOpens(t, "b", QString(c.staffOfB).section(':', 0, 0), c.pin)) << c.name;
        }
        // A second run changes nothing.
        const int64_t before = t.count("SELECT COUNT(*) FROM staff_users");
        await(seedDatabaseIfEmpty(*t.db, AppConfig::forThisBuild()));
        EXPECT_EQ(t.count("SELECT COUNT(*) FROM staff_users"), before) << c.name;
    }
}

TEST(StartupSeed, TheFallbackPinComesFromTheConfiguration) {
    TestDb t;
    addBusiness(t, "b", 100);
    AppConfig config = AppConfig::forThisBuild();
    EXPECT_EQ(config.fallbackAdminPin, "7391");
    config.fallbackAdminPin = "8080";
    await(seedDatabaseIfEmpty(*t.db, config));
    EXPECT_TRUE(pinOpens(t, "b", "Owner", "8080"));
    EXPECT_FALSE(pinOpens(t, "b", "Owner", "7391"));
    // Joining the two columns checks both at once: 'pending' and 1 give "pending1", an active
    // account that still waits for upload. The query needs no filter because the seed made the
    // only staff row.
    EXPECT_EQ(t.text("SELECT sync_status || is_active FROM staff_users"), "pending1");
}

TEST(StartupSeed, WithoutForceTheOnlyBusinessWaitsForTheOnboarding) {
    TestDb t;
    addBusiness(t, "b", 100);
    await(ensureFallbackStaffForBusinessIfNeeded(*t.db, "b", /*force=*/false,
                                                 AppConfig::forThisBuild()));
    EXPECT_EQ(staffOf(t, "b"), "");
    // A second business ends the wait even without force. It has no staff to copy from, so "b"
    // receives the fallback account.
    addBusiness(t, "c", 200);
    await(ensureFallbackStaffForBusinessIfNeeded(*t.db, "b", false, AppConfig::forThisBuild()));
    EXPECT_EQ(staffOf(t, "b"), "Owner:admin");
}
