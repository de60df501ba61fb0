/*
 * Builds the sale completion service over the current database, and builds it anew when the
 * database or app config provider changes.
 */
#include "features/sales/providers/sale_completion_service_provider.h"

#include "core/providers/app_config_provider.h"
#include "core/providers/database_provider.h"
#include "features/sales/data/services/sale_completion_service_impl.h"

const SaleCompletionServiceProvider saleCompletionServiceProvider(
    QStringLiteral("saleCompletionServiceProvider"), [](Ref& ref) {
        auto db = ref.watch(databaseProvider);
        // The value itself is not used; the watch alone makes a config change rebuild the service.
        ref.watch(appConfigProvider);
        // The service holds the database by reference: it keeps it.
        return std::shared_ptr<SaleCompletionService>(
            new SaleCompletionServiceImpl(*db, /*kitchenEnabled=*/false),
            [db](SaleCompletionService* service) { delete service; });
    });
