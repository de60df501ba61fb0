/*
 * Checks the sync state kept for each business and the tombstones of deleted rows. Pull, push and
 * the auth epoch each write part of one shared row, so every write is followed by a look at the
 * columns it must leave alone. The watch test shows which of these writes make a watched query run
 * again. The tombstone test queues deletions around one instant and purges up to it, which fixes
 * where the boundary lies.
 */
#include "core/database/schema/rows/sync_state.h"

#include <gtest/gtest.h>

#include "sync_fixture.h"

using namespace backoffice_test;

namespace {
// Dereferences the result unchecked, so the business needs a row first: call this after one of the
// writers has run.
SyncState stateOf(TestDb& t, const QString& business) {
    return *await(t.db->run([business](DbSession& s) {
        return s.selectFirstRow<SyncState>("SELECT * FROM sync_states WHERE business_id = ?",
                                           {business});
    }));
}
}  // namespace

TEST(SyncStates, EachWriterKeepsTheColumnsItDoesNotOwn) {
    TestDb t;
    // A business without a row reads as 0 for both values, so callers need no special case on a
    // first sync.
    EXPECT_EQ(await(t.db->lastPulledCursorForBusiness("b1")), 0);
    EXPECT_EQ(await(t.db->lastKnownAuthEpochForBusiness("b1")), 0);

    await(t.db->updatePullCursorForBusiness("b1", 57, std::nullopt));
    EXPECT_EQ(await(t.db->lastPulledCursorForBusiness("b1")), 57);
    SyncState s = stateOf(t, "b1");
    EXPECT_TRUE(s.lastPullAt().has_value());
    EXPECT_FALSE(s.lastPushAt().has_value());
    EXPECT_FALSE(s.lastError().has_value());

    // The push writes its time and the error, while the cursor stays 57 and the time of the last
    // pull remains.
    await(t.db->markPushAtForBusiness("b1", QStringLiteral("push_failed")));
    s = stateOf(t, "b1");
    EXPECT_EQ(s.lastPulledCursor(), 57);
    EXPECT_TRUE(s.lastPullAt().has_value());
    EXPECT_TRUE(s.lastPushAt().has_value());
    EXPECT_EQ(s.lastError(), QString("push_failed"));

    await(t.db->setLastKnownAuthEpochForBusiness("b1", 4));
    s = stateOf(t, "b1");
    EXPECT_EQ(s.lastKnownAuthEpoch(), 4);
    EXPECT_EQ(s.lastPulledCursor(), 57);
    EXPECT_EQ(s.lastError(), QString("push_failed"));

    // Pull and push share the error column: a pull without an error clears what the failed push
    // left there.
    await(t.db->updatePullCursorForBusiness("b1", 60, std::nullopt));
    s = stateOf(t, "b1");
    EXPECT_FALSE(s.lastError().has_value()) << "none clears the error";
    EXPECT_EQ(s.lastKnownAuthEpoch(), 4);
    // Four writes for b1 still make one row, so later ones update it instead of adding another.
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM sync_states"), 1);

    // Storing the epoch creates the row for b2 by itself, and its cursor then starts at 0.
    await(t.db->setLastKnownAuthEpochForBusiness("b2", 9));
    EXPECT_EQ(await(t.db->lastKnownAuthEpochForBusiness("b2")), 9);
    EXPECT_EQ(await(t.db->lastPulledCursorForBusiness("b2")), 0);
}

TEST(SyncStates, WritesReachWatchedQueriesButStatusMarksDoNot) {
    TestDb t;
    seedBusinessTree(t, "b1");
    int syncStateRuns = 0, productRuns = 0;
    StreamSubscription a =
        t.db->watch({"sync_states"},
                    [](DbSession& s) { return s.selectInt("SELECT COUNT(*) FROM sync_states"); })
            .listen([&](const int64_t&) { ++syncStateRuns; });
    StreamSubscription b =
        t.db->watch({"products"},
                    [](DbSession& s) { return s.selectInt("SELECT COUNT(*) FROM products"); })
            .listen([&](const int64_t&) { ++productRuns; });
    settle(*t.db);
    // Listening runs the query once by itself, so later counts start from 1.
    ASSERT_EQ(syncStateRuns, 1);
    ASSERT_EQ(productRuns, 1);

    await(t.db->markPushAtForBusiness("b1", std::nullopt));
    await(t.db->markRowsSyncStatus({"b1-products"}, SyncStatus::synced, "products"));
    // The marks change products, but a watched product query has nothing new to show, so it is not
    // run again. The push time does announce its table, which takes that count from 1 to 2.
    await(t.db->markBusinessTreePending("b1"));
    settle(*t.db);
    EXPECT_EQ(syncStateRuns, 2);
    EXPECT_EQ(productRuns, 1) << "raw marks announce nothing";
}

TEST(Tombstones, AreKeptInMillisecondsAndPurgedOnlyWhenSyncedAndOldEnough) {
    TestDb t;
    const QDateTime midnight(QDate(2024, 5, 1), QTime(0, 0), Qt::UTC);
    // Midnight is 1714521600 seconds, so the tombstone must hold 1714521600000.
    const int64_t ms = midnight.toSecsSinceEpoch() * 1000;
    await(t.db->queueSyncDeleteTombstone("b1", "row-a", "categories", midnight));
    await(t.db->queueSyncDeleteTombstone("b1", "row-b", "customers", midnight));
    // A single millisecond later than the others: cut to seconds, it would equal them and be
    // purged below.
    await(t.db->queueSyncDeleteTombstone("b1", "row-c", "customers", midnight.addMSecs(1)));
    await(t.db->queueSyncDeleteTombstone("b2", "row-d", "customers", midnight));
    // Without a time the current one is used, which the check against 2024 below relies on.
    await(t.db->queueSyncDeleteTombstone("b1", "row-now", "sale_items"));

    EXPECT_EQ(t.count("SELECT deleted_at FROM sync_tombstones WHERE target_row_id = 'row-a'"), ms);
    EXPECT_EQ(t.text("SELECT target_table FROM sync_tombstones WHERE target_row_id = 'row-a'"),
              "categories");
    EXPECT_EQ(t.text("SELECT sync_status FROM sync_tombstones WHERE target_row_id = 'row-a'"),
              "pending");
    EXPECT_GT(t.count("SELECT deleted_at FROM sync_tombstones WHERE target_row_id = 'row-now'"),
              ms);
    EXPECT_EQ(t.count("SELECT COUNT(DISTINCT id) FROM sync_tombstones"), 5);

    t.exec(
        "UPDATE sync_tombstones SET sync_status = 'synced' "
        "WHERE target_row_id IN ('row-a', 'row-c', 'row-d')");
    // The boundary is included: row-a, deleted exactly at midnight, goes, while row-c at midnight
    // plus 1 ms stays.
    await(t.db->purgeSyncedTombstones("b1", midnight));
    QStringList left;
    for (const ResultRow& row : await(t.db->run([](DbSession& s) {
             // The fixed order lets the remaining ids be compared as a list.
             return s.select("SELECT target_row_id FROM sync_tombstones ORDER BY target_row_id");
         }))) {
        left << std::get<QString>(row.values()[0]);
    }
    // row-a: synced and old enough; row-b pending; row-c newer; row-d another business.
    EXPECT_EQ(left, QStringList({"row-b", "row-c", "row-d", "row-now"}));
}
