/*
 * Exercises the session notifier over a real preferences file and database: signing in and out,
 * pausing and resuming, and restoring a sign-in in a later run. Two saved keys name the business
 * and the member, a third the time the app went to the background; the tests act through session()
 * and compare its state with those keys. A later run is imitated by calling SetUp() again, which
 * puts a new store and container over the same files. Time passes when a test moves the fixture's
 * clock.
 */
#include <gtest/gtest.h>

#include "features/business/providers/business_selection_provider.h"
#include "session_fixture.h"

namespace {

using Keys = AuthSessionNotifier;

class AuthSessionTest : public SessionFixture {
protected:
    // Gives the keys that are present in a fixed order, so that snapshots can be compared with ==;
    // an empty list means nothing of the session is saved.
    QStringList sessionKeys() const {
        QStringList present;
        for (const QString& key :
             {Keys::kSessionBusinessIdKey, Keys::kSessionStaffIdKey, Keys::kBackgroundedAtKey}) {
            if (store_->containsKey(key)) present << key;
        }
        return present;
    }
};

TEST_F(AuthSessionTest, LoginRemembersTheMemberAndLogoutForgetsEverything) {
    const StaffEntity admin = createBusiness(QStringLiteral("Corner Shop"));
    // A leftover time 15 minutes 30 seconds before the fixture's clock, past the five-minute
    // limit. If login kept it, the next resume would sign the new member out.
    store_->setString(Keys::kBackgroundedAtKey, QStringLiteral("2025-03-04T09:00:00.000000"));

    await(session().login(admin));
    ASSERT_TRUE(signedIn().has_value());
    EXPECT_EQ(signedIn()->id, admin.id);
    EXPECT_EQ(store_->getString(Keys::kSessionBusinessIdKey), admin.businessId);
    EXPECT_EQ(store_->getString(Keys::kSessionStaffIdKey), admin.id);
    EXPECT_FALSE(store_->containsKey(Keys::kBackgroundedAtKey));

    // Pausing writes the background time again, so logout has all three keys to clear.
    await(session().onAppPaused());
    await(session().logout());
    EXPECT_FALSE(signedIn().has_value());
    EXPECT_TRUE(sessionKeys().isEmpty()) << sessionKeys().join(',').toStdString();
}

TEST_F(AuthSessionTest, TheStateChangesBeforeTheStoreIsWritten) {
    const StaffEntity admin = createBusiness(QStringLiteral("Corner Shop"));
    std::vector<bool> seen;
    ProviderSubscription watch = container().listen(
        authSessionProvider, [&](const auto*, const std::optional<StaffEntity>& next) {
            // Watchers hear of the change first; the keys follow.
            seen.push_back(next.has_value());
            // Runs inside the notification, hence the negation: at login the member is set while
            // the key is still absent, at logout the member is gone while the key is still there.
            EXPECT_EQ(store_->containsKey(Keys::kSessionStaffIdKey), !next.has_value());
        });
    QFuture<void> login = session().login(admin);
    EXPECT_TRUE(signedIn().has_value());  // at once, before anything is awaited
    await(login);
    await(session().logout());
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(AuthSessionTest, ResumingLocksOnlyAfterMoreThanFiveMinutes) {
    const StaffEntity admin = createBusiness(QStringLiteral("Corner Shop"));
    struct Case {
        const char* name;
        std::function<void(QDateTime&)> awayFor;
        bool staysSignedIn;
    };
    // The limit itself still counts as a short absence: 300 s stays signed in, one millisecond
    // more does not. A comparison in whole seconds would cut 300.001 to 300 and miss the fourth
    // field's change.
    const Case cases[] = {
        {"299 s", [](QDateTime& t) { t = t.addSecs(299); }, true},
        {"exactly 300 s", [](QDateTime& t) { t = t.addSecs(300); }, true},
        {"300.001 s", [](QDateTime& t) { t = t.addMSecs(300'001); }, false},
        {"301 s", [](QDateTime& t) { t = t.addSecs(301); }, false},
        {"a day", [](QDateTime& t) { t = t.addDays(1); }, false},
    };
    for (const Case& c : cases) {
        // Signs in anew for each case, as the one before may have ended signed out. The clock is
        // not set back, which does no harm: the pause takes its time from wherever the clock
        // stands.
        await(session().login(admin));
        await(session().onAppPaused());
        EXPECT_TRUE(store_->containsKey(Keys::kBackgroundedAtKey)) << c.name;
        QDateTime back = clock_->now();
        c.awayFor(back);
        clock_->set(back);
        await(session().onAppResumed());
        EXPECT_EQ(signedIn().has_value(), c.staysSignedIn) << c.name;
        // Resuming uses up the background time whether or not the member stays, so a later resume
        // is not judged by it.
        EXPECT_FALSE(store_->containsKey(Keys::kBackgroundedAtKey)) << c.name;
        EXPECT_EQ(store_->containsKey(Keys::kSessionStaffIdKey), c.staysSignedIn) << c.name;
    }
}

TEST_F(AuthSessionTest, ABackgroundTimeThatCannotBeReadSignsOut) {
    const StaffEntity admin = createBusiness(QStringLiteral("Corner Shop"));
    // Without its Z the last value would read as the fixture's current time and keep the member
    // signed in; stored times carry no zone, so the mark alone makes it unreadable.
    for (const QString& stored :
         {QStringLiteral("garbage"), QStringLiteral(""), QStringLiteral("2025-13-40T99:00:00"),
          QStringLiteral("2025-03-04T09:15:30.123456Z")}) {
        await(session().login(admin));
        store_->setString(Keys::kBackgroundedAtKey, stored);
        await(session().onAppResumed());
        EXPECT_FALSE(signedIn().has_value()) << stored.toStdString();
        EXPECT_TRUE(sessionKeys().isEmpty()) << stored.toStdString();
    }
    // A value of another type in the store reads no better.
    await(session().login(admin));
    store_->setInt(Keys::kBackgroundedAtKey, 12);
    await(session().onAppResumed());
    EXPECT_FALSE(signedIn().has_value());
}

TEST_F(AuthSessionTest, ResumingWithoutABackgroundTimeChangesNothing) {
    const StaffEntity admin = createBusiness(QStringLiteral("Corner Shop"));
    await(session().login(admin));
    // With no background time there is nothing to measure from, so even three days do not lock the
    // session.
    clock_->set(clock_->now().addDays(3));
    await(session().onAppResumed());
    EXPECT_TRUE(signedIn().has_value());
}

TEST_F(AuthSessionTest, TheBackgroundTimeIsLocalTimeWithSixFractionDigits) {
    await(session().onAppPaused());
    // The clock counts milliseconds, so the last three of the six digits are zeros: 123 ms is
    // written as .123000.
    EXPECT_EQ(store_->getString(Keys::kBackgroundedAtKey), "2025-03-04T09:15:30.123000");
    clock_->advance(60'000);
    await(session().onAppPaused());  // a second pause overwrites the first
    EXPECT_EQ(store_->getString(Keys::kBackgroundedAtKey), "2025-03-04T09:16:30.123000");
    // Reading drops what is finer than a millisecond, .123456 becoming 123 ms, and accepts a time
    // with no fraction at all.
    EXPECT_EQ(Keys::parseBackgroundedAt(QStringLiteral("2025-03-04T09:16:30.123456")),
              QDateTime(QDate(2025, 3, 4), QTime(9, 16, 30, 123)));
    EXPECT_EQ(Keys::parseBackgroundedAt(QStringLiteral("2025-03-04T09:16:30")),
              QDateTime(QDate(2025, 3, 4), QTime(9, 16, 30)));
}

TEST_F(AuthSessionTest, RestoreSignsTheSameMemberInAndSelectsTheirBusiness) {
    createBusiness(QStringLiteral("First"));
    const StaffEntity other = createBusiness(QStringLiteral("Second"), QStringLiteral("Bea"));
    const StaffEntity cashier = addStaff(other.businessId, QStringLiteral("Cy"),
                                         QStringLiteral("5555"), StaffRole::cashier);
    await(session().login(cashier));
    // A fresh run of the app: a new container over the same files.
    SetUp();
    await(session().restoreSession());
    ASSERT_TRUE(signedIn().has_value());
    EXPECT_EQ(signedIn()->id, cashier.id);
    // The current business is the member's own, not the first one listed.
    EXPECT_EQ(container().read(selectedBusinessIdProvider), cashier.businessId);
}

TEST_F(AuthSessionTest, RestoreStaysSignedOutWhenTheSavedSignInNoLongerHolds) {
    const StaffEntity admin = createBusiness(QStringLiteral("First"));
    const StaffEntity second = createBusiness(QStringLiteral("Second"), QStringLiteral("Bea"));
    const StaffEntity clerk = addStaff(admin.businessId, QStringLiteral("Cy"),
                                       QStringLiteral("5555"), StaffRole::cashier);
    struct Case {
        const char* name;
        std::function<void()> arrange;
        // True where the refused restore leaves the saved keys as it found them; among these cases
        // a leftover background time is what makes it clear them.
        bool keysRemain;
    };
    const Case cases[] = {
        {"left in the background",
         [&] {
             // The clock does not move after the pause, so the absence is zero seconds long: for a
             // restore, unlike a resume, the mere presence of the background time is enough to
             // refuse.
             await(session().login(admin));
             await(session().onAppPaused());
         },
         false},
        {"only the business key",
         [&] {
             await(session().login(admin));
             store_->remove(Keys::kSessionStaffIdKey);
         },
         true},
        {"only the staff key",
         [&] {
             await(session().login(admin));
             store_->remove(Keys::kSessionBusinessIdKey);
         },
         true},
        {"member moved to another business",
         [&] {
             // The member's record stays where it is; pointing the saved business key elsewhere
             // makes the two disagree just the same.
             await(session().login(admin));
             store_->setString(Keys::kSessionBusinessIdKey, second.businessId);
         },
         true},
        {"member switched off",
         [&] {
             await(session().login(clerk));
             deactivate(clerk);
         },
         true},
        {"member unknown",
         [&] {
             await(session().login(admin));
             store_->setString(Keys::kSessionStaffIdKey, QStringLiteral("no-such-member"));
         },
         true},
    };
    for (const Case& c : cases) {
        c.arrange();
        // Taken before the restore, which may clear keys, so that the comparison below has the
        // arranged state to go by.
        const QStringList before = sessionKeys();
        SetUp();
        await(session().restoreSession());
        EXPECT_FALSE(signedIn().has_value()) << c.name;
        EXPECT_EQ(sessionKeys(), c.keysRemain ? before : QStringList()) << c.name;
        EXPECT_FALSE(container().read(selectedBusinessIdProvider).has_value()) << c.name;
        // Drops the saved keys so that the next case starts clean. The database is kept, as the
        // later cases sign in with the same members.
        store_->clear();
    }
}

TEST_F(AuthSessionTest, ARestoreWhoseStaffReadFailsFailsAndStaysSignedOut) {
    const StaffEntity admin = createBusiness(QStringLiteral("First"));
    await(session().login(admin));
    SetUp();
    // The saved keys are complete, so the restore gets as far as reading the staff and fails
    // there. The error must reach the caller instead of passing for an unknown member.
    container().read(databaseProvider)->close();
    EXPECT_ANY_THROW(await(session().restoreSession()));
    EXPECT_FALSE(signedIn().has_value());
}

}  // namespace
