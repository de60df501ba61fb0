#pragma once

#include <vector>

#include "core/state/provider_family.h"
#include "core/state/stream_provider.h"
#include "features/inventory/domain/entities/stock_adjustment_entity.h"

using StockAdjustmentsForBusinessProvider = StreamProvider<std::vector<StockAdjustmentEntity>>;
using StockAdjustmentsForBusinessFamily = ProviderFamily<StockAdjustmentsForBusinessProvider>;
using StockAdjustmentsForProductProvider = StreamProvider<std::vector<StockAdjustmentEntity>>;
using StockAdjustmentsForProductFamily = ProviderFamily<StockAdjustmentsForProductProvider>;

// The 200 newest stock adjustments of a business (key: business id).
extern const StockAdjustmentsForBusinessFamily stockAdjustmentsForBusinessProvider;
// The 500 newest adjustments of a product (key: product id) in the current business;
// one empty list at once while there is no current business.
extern const StockAdjustmentsForProductFamily stockAdjustmentsForProductProvider;
