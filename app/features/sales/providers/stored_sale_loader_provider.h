#pragma once

#include <memory>

#include "core/state/provider.h"
#include "features/sales/domain/services/stored_sale_loader.h"

// One loader per database instance: it watches databaseProvider, so after the device wipe
// the next read builds one over the new database.
using StoredSaleLoaderProvider = Provider<std::shared_ptr<StoredSaleLoader>>;
extern const StoredSaleLoaderProvider storedSaleLoaderProvider;
