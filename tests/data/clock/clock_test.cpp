/*
 * Checks the clocks the app takes time from, and that a database's clock reaches the rows it
 * writes. A TestClock is moved by hand here and read back two ways: as wall time, and as a steady
 * count of milliseconds since it was made. The system clock is tested through the shared Clock
 * interface, where a pause has to wait for the event loop. The last test sets the clock of a test
 * database, runs a DAO write and reads the stored seconds back.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include "core/database/daos/expense_dao.h"
#include "core/database/schema/rows/expense.h"
#include "support/backoffice_fixture.h"
#include "support/test_clock.h"

namespace {

// One second before midnight at a month's end, so advancing 1500 ms lands on 1 July at 00:00:00.5.
const QDateTime kStart(QDate(2025, 6, 30), QTime(23, 59, 59));

TEST(TestClock, MovesOnlyWhenToldAndKeepsWallAndSteadyTimeTogether) {
    TestClock clock(kStart);
    EXPECT_EQ(clock.now(), kStart);
    EXPECT_EQ(clock.elapsedMs(), 0);

    clock.advance(1500);
    EXPECT_EQ(clock.now(), kStart.addMSecs(1500));
    EXPECT_EQ(clock.elapsedMs(), 1500);

    // Setting the wall time (a change of day, a clock put back) leaves the steady count.
    clock.set(kStart.addDays(-1));
    EXPECT_EQ(clock.now(), kStart.addDays(-1));
    EXPECT_EQ(clock.elapsedMs(), 1500);
}

TEST(TestClock, PausesMoveTimeAndRunAtOnceUnlessDeferred) {
    TestClock clock(kStart);
    QList<qint64> ranAt;
    clock.after(100, [&] { ranAt << clock.elapsedMs(); });
    clock.after(300, [&] { ranAt << clock.elapsedMs(); });
    // Pauses add up: the second one starts at 100, where the first left the clock, and so runs at
    // 400.
    EXPECT_EQ(ranAt, (QList<qint64>{100, 400}));

    clock.deferred = true;
    clock.after(50, [&] { ranAt << clock.elapsedMs(); });
    EXPECT_EQ(ranAt.size(), 2) << "held until runPending";
    clock.runPending();
    EXPECT_EQ(ranAt.last(), 450);
    EXPECT_EQ(clock.pauses, (QList<int>{100, 300, 50}));
}

TEST(SystemClock, RunsAPauseOnTheMainThreadAndNeverGoesBack) {
    const std::shared_ptr<Clock>& clock = Clock::system();
    const qint64 before = clock->elapsedMs();
    bool ran = false;
    QThread* ranOn = nullptr;
    clock->after(1, [&] {
        ran = true;
        ranOn = QThread::currentThread();
    });
    EXPECT_FALSE(ran) << "a pause never runs inside after()";
    // qWaitFor processes events while it polls, which gives the pending callback its chance to run
    // on this thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran; }));
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
    EXPECT_GE(clock->elapsedMs(), before);
}

// The database's clock is the one every DAO write takes "now" from, on the worker thread.
TEST(DatabaseClock, ReachesTheTimesDaosWrite) {
    TestDb t;
    t.clock->set(kStart);
    // The row starts with updated_at at 1 and no deleted_at, so the times expected below can only
    // come from the soft delete.
    t.exec(
        "INSERT INTO expenses (id, business_id, category, amount, expense_date, created_at, "
        "updated_at) VALUES ('e1', 'b1', 'Rent', 100, 1, 1, 1)");
    await(t.db->run([](DbSession& s) { ExpenseDao::softDeleteById(s, "e1"); }));
    EXPECT_EQ(t.count("SELECT deleted_at FROM expenses WHERE id = 'e1'"),
              kStart.toSecsSinceEpoch());
    EXPECT_EQ(t.count("SELECT updated_at FROM expenses WHERE id = 'e1'"),
              kStart.toSecsSinceEpoch());
}

}  // namespace
