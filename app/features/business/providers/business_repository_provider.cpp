/*
 * Builds the business repository on the watched database, so a new database brings a new
 * repository, while the configuration is only read and triggers no rebuild.
 */
#include "features/business/providers/business_repository_provider.h"

#include "core/providers/app_config_provider.h"
#include "core/providers/database_provider.h"
#include "features/business/data/repositories/business_repository_impl.h"

const BusinessRepositoryProvider businessRepositoryProvider(
    QStringLiteral("businessRepositoryProvider"), [](Ref& ref) {
        auto db = ref.watch(databaseProvider);
        return std::shared_ptr<BusinessRepository>(
            std::make_shared<BusinessRepositoryImpl>(db, ref.read(appConfigProvider)));
    });
