/*
 * Builds the restaurant table repository on top of the watched database and hands it out behind
 * its interface, so readers of the provider never name the implementation class.
 */
#include "features/tables/providers/restaurant_table_repository_provider.h"

#include "core/providers/database_provider.h"
#include "features/tables/data/repositories/restaurant_table_repository_impl.h"

// The database is fetched inside the builder and not at start-up, so defining this global opens
// nothing by itself.
const RestaurantTableRepositoryProvider restaurantTableRepositoryProvider(
    QStringLiteral("restaurantTableRepositoryProvider"), [](Ref& ref) {
        // The conversion to the interface pointer is written out because the lambda's return type
        // is deduced from it; without it the lambda would return a pointer to the implementation,
        // not the provider's value type.
        return std::shared_ptr<RestaurantTableRepository>(
            std::make_shared<RestaurantTableRepositoryImpl>(ref.watch(databaseProvider)));
    });
