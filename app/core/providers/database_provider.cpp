/*
 * Builds the shared database from the configuration, preferences store and clock; all three are
 * watched, so replacing one makes a new database.
 */
#include "core/providers/database_provider.h"

#include "core/providers/app_config_provider.h"
#include "core/providers/clock_provider.h"
#include "core/providers/preferences_store_provider.h"

const Provider<std::shared_ptr<AppDatabase>> databaseProvider(
    QStringLiteral("databaseProvider"), [](Ref& ref) {
        const AppConfig config = ref.watch(appConfigProvider);
        auto database = std::make_shared<AppDatabase>(AppDatabase::defaultFilePath(config),
                                                      ref.watch(preferencesStoreProvider),
                                                      ref.watch(clockProvider));
        // Closes explicitly, because other holders of the shared pointer could keep the object
        // alive after disposal.
        ref.onDispose([database] { database->close(); });
        return database;
    });
