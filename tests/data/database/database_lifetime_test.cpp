#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <cstdlib>
#include <future>
#include <thread>

#include "core/database/database_core.h"
#include "core/database/database_worker.h"
#include "core/errors/app_exception.h"
#include "database_test_support.h"

namespace {

// "<user_version>/<products>" of the file, read with SQLite alone.
QString storedState(const QString& path) {
    sqlite3* handle = nullptr;
    QStringList parts;
    if (sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        for (const char* sql : {"PRAGMA user_version", "SELECT COUNT(*) FROM products"}) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW) {
                parts << QString::number(sqlite3_column_int64(statement, 0));
            }
            sqlite3_finalize(statement);
        }
    }
    sqlite3_close(handle);
    return parts.join('/');
}

// The last owner of a database may let go of it inside one of its own jobs: a job that
// captured it is destroyed on the worker once it has run. That must neither abort on a
// thread joining itself nor leave the jobs behind it unrun.
TEST(DatabaseLifetime, AWorkerDestroyedOnItsOwnThreadRunsWhatIsQueuedBehind) {
    auto worker = std::make_unique<DatabaseWorker>();
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::promise<QStringList> done;
    auto ran = std::make_shared<QStringList>();

    ASSERT_TRUE(worker->post([opened] { opened.wait(); }));
    ASSERT_TRUE(worker->post([&worker, ran] {
        *ran << "destroy";
        worker.reset();
    }));
    ASSERT_TRUE(worker->post([ran, &done] {
        *ran << "behind";
        done.set_value(*ran);
    }));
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

TEST(DatabaseLifetime, AJobPostedAfterStopIsRefusedAndItsFutureFailsWithAClearError) {
    DatabaseWorker worker;
    bool ran = false;
    ASSERT_TRUE(worker.post([&ran] { ran = true; }));
    worker.stop();
    EXPECT_TRUE(ran) << "stop lets the queue drain";
    EXPECT_FALSE(worker.post([&ran] { ran = false; }));
    EXPECT_TRUE(ran) << "a refused job never runs";

    DatabaseFixture f;
    auto core = std::make_shared<DatabaseCore>(f.path, DatabaseMigration{}, 1, nullptr);
    core->waitUntilIdle();
    std::optional<QString> error;
    core->post([](DbSession&) { ADD_FAILURE() << "ran after stop"; },
               [&error](std::exception_ptr e) { error = errorDisplayText(e); });
    ASSERT_TRUE(error.has_value()) << "the failure must be reported, not left waiting";
    EXPECT_EQ(*error, "Bad state: The database's worker has stopped; the job was not run");
}

// A job may hold the last reference to the database; letting go of it must happen on the
// thread that made the database, never on the database's own worker.
TEST(DatabaseLifetime, TheLastReferenceHeldByAJobIsLetGoOffTheWorkerThread) {
    DatabaseFixture f;
    f.db.reset();
    auto destroyedOn = std::make_shared<std::optional<std::thread::id>>();
    std::thread::id workerThread;
    auto db = std::shared_ptr<AppDatabase>(new AppDatabase(f.path, f.preferences),
                                           [destroyedOn](AppDatabase* doomed) {
                                               *destroyedOn = std::this_thread::get_id();
                                               delete doomed;
                                           });
    QFuture<int> last = db->run([keep = db, &workerThread](DbSession& s) {
        workerThread = std::this_thread::get_id();
        s.insert(tea("p1"));
        return 1;
    });
    db.reset();
    EXPECT_EQ(await(last), 1);
    ASSERT_TRUE(pumpUntil([&] { return destroyedOn->has_value(); }))
        << "the job's references are let go on the main thread's event loop";
    EXPECT_EQ(**destroyedOn, std::this_thread::get_id());
    EXPECT_NE(**destroyedOn, workerThread);
}

// The app closed while its first start is still creating the schema: the application object
// goes only once what was queued has run, so the file is whole and the write is kept, and no
// worker is left to run during the process's exit.
TEST(DatabaseLifetimeDeathTest, ClosingTheAppMidStartRunsTheQueuedWorkBeforeTheAppGoes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const QString folder = QDir::temp().filePath(
                QStringLiteral("tallymar-exit-%1").arg(QCoreApplication::applicationPid()));
            const QString path = QDir(folder).filePath(QStringLiteral("tallymar.db.sqlite"));
            // Still referenced when the app goes, as by a start still under way.
            auto* db = new AppDatabase(
                path, std::make_shared<PreferencesStore>(QDir(folder).filePath("prefs.json")));
            (void)db->run([](DbSession& s) { s.insert(tea("p1")); });
            // The application object lives in main(); this child ends without going back there.
            QCoreApplication::instance()->~QCoreApplication();
            const QString state = storedState(path);
            QDir(folder).removeRecursively();
            std::_Exit(state == QStringLiteral("%1/1").arg(AppDatabase::schemaVersion) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
