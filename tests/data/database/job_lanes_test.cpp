#include <gtest/gtest.h>

#include <future>
#include <mutex>

#include "core/database/database_worker.h"
#include "core/errors/app_exception.h"
#include "database_test_support.h"

namespace {

// Holds the worker in a job until released, so that what is posted meanwhile queues.
struct HeldWorker {
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::promise<void> holding;

    template <class Post>
    void hold(Post post) {
        post([opened = opened, this] {
            holding.set_value();
            opened.wait();
        });
        holding.get_future().wait();
    }
    void release() { gate.set_value(); }
};

// Jobs queued behind a running one: every normal job runs before every bulk job, each lane
// in the order it was posted, whatever order the lanes were posted in.
TEST(JobLanes, NormalJobsRunBeforeQueuedBulkJobsAndEachLaneKeepsItsOrder) {
    DatabaseWorker worker;
    HeldWorker held;
    held.hold([&](std::function<void()> job) { ASSERT_TRUE(worker.post(std::move(job))); });

    std::mutex mutex;
    QStringList ran;
    const auto job = [&](const QString& name) {
        return [&, name] {
            std::lock_guard lock(mutex);
            ran << name;
        };
    };
    using Lane = DatabaseWorker::Lane;
    const std::vector<std::pair<QString, Lane>> posted = {
        {"chunk 1", Lane::bulk}, {"sale 1", Lane::normal}, {"list", Lane::bulk},
        {"chunk 2", Lane::bulk}, {"sale 2", Lane::normal}, {"detail", Lane::normal},
    };
    for (const auto& [name, lane] : posted) ASSERT_TRUE(worker.post(job(name), lane));
    held.release();
    worker.waitForQueuedJobs();

    EXPECT_EQ(ran, (QStringList{"sale 1", "sale 2", "detail", "chunk 1", "list", "chunk 2"}));
}

// Normal jobs posted as fast as they run (sales rung up back to back) never keep a bulk job
// waiting for ever: after four of them have passed it, it goes next. Each normal job posts the
// next one before it returns, so the normal lane is never empty.
TEST(JobLanes, ABulkJobGoesNextOnceFourNormalJobsHavePassedIt) {
    DatabaseWorker worker;
    HeldWorker held;
    held.hold([&](std::function<void()> job) { ASSERT_TRUE(worker.post(std::move(job))); });

    std::mutex mutex;
    QStringList ran;
    std::function<void(int)> sale = [&](int n) {
        {
            std::lock_guard lock(mutex);
            ran << QStringLiteral("sale %1").arg(n);
        }
        if (n < 7) ASSERT_TRUE(worker.post([&sale, n] { sale(n + 1); }));
    };
    ASSERT_TRUE(worker.post(
        [&] {
            std::lock_guard lock(mutex);
            ran << "chunk";
        },
        DatabaseWorker::Lane::bulk));
    ASSERT_TRUE(worker.post([&sale] { sale(1); }));
    held.release();
    worker.waitForQueuedJobs();

    EXPECT_EQ(ran, (QStringList{"sale 1", "sale 2", "sale 3", "sale 4", "chunk", "sale 5", "sale 6",
                                "sale 7"}));
}

// A long job makes way when a job waits for it: a sale does, bulk work behind it does not,
// so one part of an import never commits early for the next part.
TEST(JobLanes, OnlyNormalJobsCountAsWaitingForTheRunningOne) {
    DatabaseFixture f;
    await(f.db->run([](DbSession&) {}));  // opened before the worker is held
    HeldWorker held;
    held.hold([&](std::function<void()> job) {
        f.db->run([job = std::move(job)](DbSession&) { job(); });
    });

    QFuture<int64_t> bulk =
        f.db->run([](DbSession& s) { return s.selectInt("SELECT 1"); }, AppDatabase::Lane::bulk);
    EXPECT_FALSE(f.db->jobsWaiting());
    QFuture<int64_t> sale = f.db->run([](DbSession& s) { return s.selectInt("SELECT 2"); });
    EXPECT_TRUE(f.db->jobsWaiting());
    held.release();
    EXPECT_EQ(await(sale), 2);
    EXPECT_EQ(await(bulk), 1);
    EXPECT_FALSE(f.db->jobsWaiting());
}

// A bulk job still runs when nothing else is queued, and one refused after close fails its
// future as a normal one does.
TEST(JobLanes, ABulkJobRunsOnAnIdleWorkerAndIsRefusedAfterClose) {
    DatabaseFixture f;
    EXPECT_EQ(await(f.db->run([](DbSession& s) { return s.selectInt("SELECT 3"); },
                              AppDatabase::Lane::bulk)),
              3);
    f.db->close();
    QFuture<int64_t> late =
        f.db->run([](DbSession& s) { return s.selectInt("SELECT 4"); }, AppDatabase::Lane::bulk);
    EXPECT_THROW(late.waitForFinished(), StateError);
}

}  // namespace
