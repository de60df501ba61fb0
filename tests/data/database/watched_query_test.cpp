/*
 * Tests watched queries: how an announced table change is widened to related tables, and when a
 * watch runs again and reports to its listener. Typed writes announce their tables on commit, raw
 * SQL does not, and notifyUpdates announces by hand. A Recorder collects the values and errors a
 * watch delivers. Tests wait for the first value before writing, so that later values can be put
 * down to a known change. Before checking that nothing came, they call settle, since there is no
 * event to wait for.
 */
#include <gtest/gtest.h>

#include <QSemaphore>
#include <QTimer>
#include <atomic>
#include <thread>

#include "core/database/schema/app_schema.h"
#include "core/database/schema/companions/businesses_companion.h"
#include "core/database/schema/companions/products_companion.h"
#include "database_test_support.h"

namespace {
// A table name cannot be bound as a parameter, so it is joined into the SQL; the callers here pass
// literals.
int64_t countOf(DbSession& s, const QString& table) {
    return s.selectInt("SELECT COUNT(*) FROM " + table);
}

// Turns a set of updates into one sorted text such as "sale_items:delete sales:delete", so the
// order in which the rules added them does not matter. An update without a kind reads "any".
std::string describe(const TableUpdates& updates) {
    QStringList out;
    for (const TableUpdate& u : updates) {
        const char* kind = !u.kind                         ? "any"
                           : *u.kind == UpdateKind::insert ? "insert"
                           : *u.kind == UpdateKind::update ? "update"
                                                           : "delete";
        out << u.table + ":" + kind;
    }
    out.sort();
    return out.join(" ").toStdString();
}

// Takes the list by value, so sorting leaves the caller's list as it was. It joins in the same way
// as describe, which makes the two texts comparable.
std::string sorted(QStringList names) {
    names.sort();
    return names.join(" ").toStdString();
}
}  // namespace

TEST(TableUpdateWidening, FollowsTheEighteenRelationRules) {
    ASSERT_EQ(tableUpdateRules().size(), 18u);
    // Every table deleted, and through the deleted staff, customers and categories the
    // rows that referred to them updated.
    QStringList businessDeleted = {"expenses:update", "products:update", "sales:update",
                                   "stock_adjustments:update"};
    // Tables from the list above appear twice in the result, once as update and once as delete,
    // because the same table is reached by two routes. That gives 4 updates and 14 deletes.
    for (const TableInfo* t : allTables()) businessDeleted << t->sqlName() + ":delete";

    struct Case {
        TableUpdate announced;
        QStringList expected;
    };
    // Deleting a parent reaches its children as deletes or as updates, depending on the relation.
    // Nothing depends on sale_items, so it stays alone. In the last case the kind is unknown and
    // may be a delete, so the dependents are announced as for a deletion.
    const std::vector<Case> cases = {
        {{"businesses", UpdateKind::deletion}, businessDeleted},
        {{"staff_users", UpdateKind::deletion},
         {"expenses:update", "sales:update", "staff_users:delete", "stock_adjustments:update"}},
        {{"categories", UpdateKind::deletion}, {"categories:delete", "products:update"}},
        {{"customers", UpdateKind::deletion}, {"customers:delete", "sales:update"}},
        {{"sales", UpdateKind::deletion},
         {"sale_items:delete", "sale_payment_splits:delete", "sales:delete"}},
        {{"sale_items", UpdateKind::deletion}, {"sale_items:delete"}},
        {{"staff_users", std::nullopt},
         {"expenses:update", "sales:update", "staff_users:any", "stock_adjustments:update"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(widenTableUpdates({c.announced})), sorted(c.expected));
    }
    for (const TableInfo* t : allTables()) {
        for (UpdateKind kind : {UpdateKind::insert, UpdateKind::update}) {
            // A result of size 1 means that just the announced table is there: inserts and updates
            // do not spread to other tables.
            EXPECT_EQ(widenTableUpdates({{t->sqlName(), kind}}).size(), 1u)
                << t->sqlName().toStdString() << " widened an insert or update";
        }
    }
}

TEST(WatchedQuery, EmitsAtStartAndAfterEachCommittedChangeOfItsTables) {
    DatabaseFixture f;
    Recorder<int64_t> products;
    products.follow(f.db->watch({"products"}, [](DbSession& s) { return countOf(s, "products"); }));
    // Without this wait the first run could come after the insert below and report 1 instead of 0.
    ASSERT_TRUE(products.waitForCount(1));
    EXPECT_EQ(products.values, std::vector<int64_t>{0});

    await(f.db->run([](DbSession& s) { s.insert(tea("p1")); }));
    ASSERT_TRUE(products.waitForCount(2));
    EXPECT_EQ(products.values.back(), 1);

    // Three writes in one transaction: one announcement, one more run.
    await(f.db->transaction([](DbSession& s) {
        for (const char* id : {"p2", "p3", "p4"}) s.insert(tea(id));
    }));
    settle(*f.db);
    // The count goes from 1 to 4 with no 2 or 3 between, so the three inserts led to a single new
    // run.
    EXPECT_EQ(products.values, (std::vector<int64_t>{0, 1, 4}));

    // A rolled-back transaction announces nothing.
    EXPECT_ANY_THROW(await(f.db->transaction([](DbSession& s) {
        s.insert(tea("p5"));
        // Throwing out of the body is what rolls the transaction back after p5 was inserted.
        throw StateError("abandoned");
    })));
    // Neither does a raw statement, nor a write to a table the query does not read.
    await(f.db->run([](DbSession& s) {
        s.execute("UPDATE products SET sync_status = 'synced'");
        s.execute(
            "INSERT INTO categories (id, business_id, name, created_at) "
            "VALUES ('c1', 'b1', 'Drinks', 0)");
    }));
    await(f.db->run([](DbSession& s) {
        // A typed insert, which does announce its table; customers is just not among the tables
        // this watch named.
        s.insertColumns(customersTable(), ColumnValues{{"business_id", QString("b1")},
                                                       {"name", QString("Walk-in")},
                                                       {"created_at", int64_t(0)}});
    }));
    settle(*f.db);
    EXPECT_EQ(products.values, (std::vector<int64_t>{0, 1, 4}));

    // A manual announcement for raw writes does re-run it.
    f.db->notifyUpdates({{"products", UpdateKind::update}});
    settle(*f.db);
    // The result is 4 again and is still delivered: a re-run reports its value even when it equals
    // the last one.
    EXPECT_EQ(products.values, (std::vector<int64_t>{0, 1, 4, 4}));

    products.subscription.cancel();
    await(f.db->run([](DbSession& s) { s.insert(tea("p6")); }));
    settle(*f.db);
    // p6 was committed, so a watch still active would have added a fifth value.
    EXPECT_EQ(products.values.size(), 4u) << "a cancelled watch hears nothing more";
}

TEST(WatchedQuery, ADeletedBusinessReRunsQueriesOfDependentTables) {
    DatabaseFixture f;
    await(f.db->run([](DbSession& s) { s.insert(shop("b1")); }));
    Recorder<int64_t> items;
    items.follow(
        f.db->watch({"sale_items"}, [](DbSession& s) { return countOf(s, "sale_items"); }));
    ASSERT_TRUE(items.waitForCount(1));
    await(f.db->run(
        [](DbSession& s) { s.deleteWhere(businessesTable(), "id = ?", {QString("b1")}); }));
    ASSERT_TRUE(items.waitForCount(2));
    // There are no sale items, so both results are 0. What counts is the second one: it came
    // because the deletion of a business was widened to sale_items.
    EXPECT_EQ(items.values, (std::vector<int64_t>{0, 0}));
}

TEST(WatchedQuery, ALongQueryOnTheWorkerDoesNotStallTheMainThread) {
    DatabaseFixture f;
    // Atomic because the main thread sets it while the query reads it on the worker thread.
    std::atomic<bool> timerFired = false;
    Recorder<bool> slow;
    // The query finishes only once a main-thread timer has fired: were the main thread
    // blocked on the query, the timer could never fire and the query would give up.
    slow.follow(f.db->watch({"products"}, [&timerFired](DbSession&) {
        // At most 2000 waits of 5 ms, about 10 seconds. After that the query returns false and the
        // test fails instead of hanging.
        for (int i = 0; i < 2000 && !timerFired; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return timerFired.load();
    }));
    // A timer of 0 ms fires once the main thread is back in its event loop, which happens while
    // waitForCount waits.
    QTimer::singleShot(0, [&] { timerFired = true; });
    ASSERT_TRUE(slow.waitForCount(1));
    EXPECT_TRUE(slow.values.front());
}

TEST(WatchedQuery, QueryErrorsAndAClosedDatabaseReachTheListener) {
    DatabaseFixture f;
    Recorder<int64_t> broken;
    // The table does not exist, so the query itself fails, and the failure arrives as an error of
    // the watch.
    broken.follow(f.db->watch({"products"}, [](DbSession& s) { return countOf(s, "no_such"); }));
    ASSERT_TRUE(pumpUntil([&] { return !broken.errors.empty(); }));
    f.db->close();
    Recorder<int64_t> late;
    // Watching a closed database does not throw at the call; the StateError is delivered to the
    // listener.
    late.follow(f.db->watch({"products"}, [](DbSession& s) { return countOf(s, "products"); }));
    ASSERT_TRUE(pumpUntil([&] { return !late.errors.empty(); }));
    EXPECT_THROW(std::rethrow_exception(late.errors.front()), StateError);
}

// A long job polls jobsWaiting() to make way for the jobs placed behind it (a sale), but not
// for the re-runs its own commits cause: a re-run reads whatever is committed when it runs.
TEST(WatchedQuery, ItsReRunsDoNotCountAmongTheJobsWaitingAndOtherJobsDo) {
    DatabaseFixture f;
    Recorder<int64_t> products;
    products.follow(f.db->watch({"products"}, [](DbSession& s) { return countOf(s, "products"); }));
    ASSERT_TRUE(products.waitForCount(1));

    // started tells the test that the job is running, and release lets it finish. Both waits end
    // after 60 seconds, so a fault shows as a failure and not as a hang.
    QSemaphore started;
    QSemaphore release;
    QFuture<void> holding = f.db->run([&](DbSession&) {
        started.release();
        EXPECT_TRUE(release.tryAcquire(1, 60000));
    });
    // Until the job has begun it would itself be a waiting job, and the check below could not tell
    // the two cases apart.
    ASSERT_TRUE(started.tryAcquire(1, 60000));
    EXPECT_FALSE(f.db->jobsWaiting()) << "the running job counted itself";
    // The worker is held, so the re-run this causes cannot start yet and is still queued at the
    // next check.
    f.db->notifyUpdates({{"products", UpdateKind::insert}});
    EXPECT_FALSE(f.db->jobsWaiting()) << "a watched query's re-run counted";
    // An ordinary job with the same query as the watch. It does count, so what matters is how the
    // job was issued and not what it reads.
    QFuture<int64_t> queued = f.db->run([](DbSession& s) { return countOf(s, "products"); });
    EXPECT_TRUE(f.db->jobsWaiting());
    release.release();
    await(holding);
    EXPECT_EQ(await(queued), 0);
    EXPECT_FALSE(f.db->jobsWaiting());
    ASSERT_TRUE(products.waitForCount(2)) << "the re-run was queued all the same";
}
