/*
 * Builds the sales repository over the current database and hands it out as a shared_ptr.
 */
#include "features/sales/providers/sales_repository_provider.h"

#include "core/providers/app_config_provider.h"
#include "core/providers/database_provider.h"
#include "features/sales/data/repositories/sales_repository_impl.h"

const SalesRepositoryProvider salesRepositoryProvider(
    QStringLiteral("salesRepositoryProvider"), [](Ref& ref) {
        // The deleter below captures this pointer, so a reader still holding an old repository
        // also keeps its old database alive.
        auto db = ref.watch(databaseProvider);
        ref.watch(appConfigProvider);
        // The implementation holds the database by reference: the repository keeps it.
        return std::shared_ptr<SalesRepository>(
            new SalesRepositoryImpl(*db, /*kitchenEnabled=*/false),
            [db](SalesRepository* repository) { delete repository; });
    });
