#pragma once

#include <vector>

#include "core/state/provider_family.h"
#include "core/state/stream_provider.h"
#include "features/tables/domain/entities/restaurant_table_entity.h"

// The active tables of a business (key: business id), by number, then name.
using ActiveRestaurantTablesProvider = StreamProvider<std::vector<RestaurantTableEntity>>;
using ActiveRestaurantTablesFamily = ProviderFamily<ActiveRestaurantTablesProvider>;
extern const ActiveRestaurantTablesFamily activeRestaurantTablesProvider;
