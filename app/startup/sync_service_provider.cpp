/*
 * Builds the sync engine from the database, the options and two hooks, and ties its running time
 * to its provider: started when made, disposed of with it.
 */
#include "startup/sync_service_provider.h"

#include "core/providers/app_config_provider.h"
#include "core/providers/database_provider.h"
#include "core/sync/sync_service.h"
#include "core/utils/user_data_wipe.h"
#include "features/auth/providers/auth_session_provider.h"

const Provider<SyncServiceOptions> syncServiceOptionsProvider(
    QStringLiteral("syncServiceOptionsProvider"), [](Ref& ref) {
        SyncServiceOptions options;
        options.appType = ref.read(appConfigProvider).appType;
        return options;
    });

const Provider<std::shared_ptr<SyncEngine>> syncServiceProvider(
    QStringLiteral("syncServiceProvider"), [](Ref& ref) -> std::shared_ptr<SyncEngine> {
        // The database is watched, so a new one makes a new engine; the options are only read.
        const std::shared_ptr<AppDatabase> db = ref.watch(databaseProvider);
        SyncServiceOptions options = ref.read(syncServiceOptionsProvider);
        ProviderContainer* container = &ref.container();
        SyncServiceHooks hooks;
        hooks.signedInBusinessId = [container]() -> std::optional<QString> {
            // Read on each call, so a sign-in after the engine was made is seen.
            const std::optional<StaffEntity> staff = container->read(authSessionProvider);
            if (!staff) return std::nullopt;
            return staff->businessId;
        };
        hooks.wipeDevice = [container] { return wipeTallymarUserDataStores(*container); };
        std::shared_ptr<SyncService> service =
            SyncService::create(db, std::move(options), std::move(hooks));
        // The callback holds its own reference, which keeps the service alive until it has been
        // disposed of.
        ref.onDispose([service] { service->dispose(); });
        service->start();
        return service;
    });
