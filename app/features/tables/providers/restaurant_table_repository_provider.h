#pragma once

#include <memory>

#include "core/state/provider.h"
#include "features/tables/domain/repositories/restaurant_table_repository.h"

// One repository per database instance: the provider watches databaseProvider and builds its
// implementation over the instance it got, so after the device wipe the next read builds one
// over the new database. Kept alive. Screens read it to change data; the live lists watch it.
using RestaurantTableRepositoryProvider = Provider<std::shared_ptr<RestaurantTableRepository>>;
extern const RestaurantTableRepositoryProvider restaurantTableRepositoryProvider;
