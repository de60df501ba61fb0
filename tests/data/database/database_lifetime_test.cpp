#include <gtest/gtest.h>

#include <QCoreApplication>
#include <future>

#include "core/database/database_worker.h"
#include "database_test_support.h"

namespace {

// The last owner of a database may let go of it inside one of its own jobs: a job that
// captured it is destroyed on the worker once it has run. That must neither abort on a
// thread joining itself nor leave the jobs behind it unrun.
TEST(DatabaseLifetime, AWorkerDestroyedOnItsOwnThreadRunsWhatIsQueuedBehind) {
    auto worker = std::make_unique<DatabaseWorker>();
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::promise<QStringList> done;
    auto ran = std::make_shared<QStringList>();

    worker->post([opened] { opened.wait(); });
    worker->post([&worker, ran] {
        *ran << "destroy";
        worker.reset();
    });
    worker->post([ran, &done] {
        *ran << "behind";
        done.set_value(*ran);
    });
    gate.set_value();

    EXPECT_EQ(done.get_future().get(), (QStringList{"destroy", "behind"}));
}

TEST(DatabaseLifetime, TheLastReferenceDroppedByAJobClosesTheDatabaseOnTheWorker) {
    DatabaseFixture f;
    auto db = std::make_shared<AppDatabase>(f.path, f.preferences);
    f.db.reset();

    Recorder<int64_t> products;
    products.follow(db->watch(
        {"products"}, [](DbSession& s) { return s.selectInt("SELECT COUNT(*) FROM products"); }));
    ASSERT_TRUE(products.waitForCount(1));

    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    QFuture<void> held = db->run([opened](DbSession&) { opened.wait(); });
    QFuture<int> last = db->run([keep = db](DbSession& s) {
        s.insert(tea("p1"));
        return 1;
    });
    db.reset();
    gate.set_value();

    EXPECT_EQ(await(last), 1);
    held.waitForFinished();
    // The announcement of the insert was on its way when the database went: it is dropped.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(products.values, std::vector<int64_t>{0});

    AppDatabase reopened(f.path, f.preferences);
    EXPECT_EQ(await(reopened.run(
                  [](DbSession& s) { return s.selectInt("SELECT COUNT(*) FROM products"); })),
              1);
}

}  // namespace
