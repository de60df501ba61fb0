/*
 * Checks that wiping user data is all or nothing, by comparing one row count over the tombstones
 * and the listed tables before a refused wipe, after it and after a successful one.
 */
#include <gtest/gtest.h>

#include "core/database/schema/app_schema.h"
#include "sync_fixture.h"

using namespace backoffice_test;

namespace {
int64_t allRows(TestDb& t) {
    int64_t n = t.count("SELECT COUNT(*) FROM sync_tombstones");
    for (const TableInfo* table : allTables()) {
        n += t.count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table->sqlName()));
    }
    return n;
}
}  // namespace

TEST(WipeAllUserData, EmptiesEveryTableOrNothingAtAll) {
    TestDb t;
    seedBusinessTree(t, "b1");
    seedBusinessTree(t, "b2");
    await(t.db->updatePullCursorForBusiness("b1", 3, std::nullopt));
    const int64_t before = allRows(t);
    // Two trees of 14 rows plus the one pull cursor make 29; a seed that grows must change this
    // sum.
    ASSERT_EQ(before, 2 * 14 + 1);

    // Aborting the delete on one table proves that deletes already done in others are rolled back.
    t.exec(
        "CREATE TEMP TRIGGER refuse BEFORE DELETE ON main.businesses "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_FALSE(failureOf(t.db->wipeAllUserData()).isEmpty());
    EXPECT_EQ(allRows(t), before) << "a failed wipe leaves everything";

    t.exec("DROP TRIGGER temp.refuse");
    await(t.db->wipeAllUserData());
    EXPECT_EQ(allRows(t), 0);
    EXPECT_TRUE(await(t.db->pendingSyncRowsForBusiness("b1")).empty());
}
