/*
 * Checks that the engine handed out by the sync provider lives as long as the database instance
 * behind it. Repeated reads give one engine that is already running, and invalidating the database
 * provider stops that engine and gives the next reader a new one on a new database.
 */
#include "core/providers/database_provider.h"
#include "core/sync/sync_service_provider.h"
#include "sync_engine_fixture.h"

namespace sync_engine_test {
namespace {

using ProviderTest = SyncEngineTest;

TEST_F(ProviderTest, OneStartedEngineFollowsEachDatabaseInstance) {
    auto file = t.dir.file("provided.sqlite");
    auto preferences = t.preferences;
    int databases = 0;
    ProviderContainer container(std::vector<ProviderOverride>{
        databaseProvider.overrideWith([&, file, preferences](Ref& ref) {
            ++databases;
            auto db = std::make_shared<AppDatabase>(file, preferences);
            ref.onDispose([db] { db->close(); });
            return db;
        }),
        syncServiceOptionsProvider.overrideWith([this](Ref&) { return options(); }),
    });

    const std::shared_ptr<SyncEngine> first = container.read(syncServiceProvider);
    EXPECT_EQ(container.read(syncServiceProvider), first);
    ASSERT_TRUE(waitUntil([&] { return logged("Sync run completed successfully"); }));
    EXPECT_TRUE(logged("Sync service started"));

    // The first engine's start and completion lines are still in the log. Left there, they would
    // satisfy the checks below before the second engine had done anything.
    logs.clear();
    container.invalidate(databaseProvider);  // what the device wipe does
    const std::shared_ptr<SyncEngine> second = container.read(syncServiceProvider);
    EXPECT_NE(second, first);
    EXPECT_EQ(databases, 2);
    EXPECT_TRUE(logged("Sync service stopped"));
    EXPECT_TRUE(logged("Sync service started"));
    ASSERT_TRUE(waitUntil([&] { return logged("Sync run completed successfully"); }));
    second->stop();
}

}  // namespace
}  // namespace sync_engine_test
