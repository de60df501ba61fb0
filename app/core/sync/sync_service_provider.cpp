/*
 * Ties the sync engine's lifetime to the provider graph. Options and hooks are only read, while
 * the database is watched, so a new database leads to a new engine built on it.
 */
#include "core/sync/sync_service_provider.h"

#include "core/providers/app_config_provider.h"
#include "core/providers/database_provider.h"
#include "core/sync/sync_service.h"

const Provider<SyncServiceOptions> syncServiceOptionsProvider(
    QStringLiteral("syncServiceOptionsProvider"), [](Ref& ref) {
        SyncServiceOptions options;
        options.appType = ref.read(appConfigProvider).appType;
        return options;
    });

const Provider<SyncServiceHooks> syncServiceHooksProvider(
    QStringLiteral("syncServiceHooksProvider"), [](Ref&) { return SyncServiceHooks{}; });

const Provider<std::shared_ptr<SyncEngine>> syncServiceProvider(
    QStringLiteral("syncServiceProvider"), [](Ref& ref) -> std::shared_ptr<SyncEngine> {
        const std::shared_ptr<AppDatabase> db = ref.watch(databaseProvider);
        SyncServiceOptions options = ref.read(syncServiceOptionsProvider);
        SyncServiceHooks hooks = ref.read(syncServiceHooksProvider);
        std::shared_ptr<SyncService> service =
            SyncService::create(db, std::move(options), std::move(hooks));
        // The callback's own reference keeps the engine alive until dispose() has run. It is
        // registered before start(), so a started engine has its teardown in place.
        ref.onDispose([service] { service->dispose(); });
        service->start();
        return service;
    });
