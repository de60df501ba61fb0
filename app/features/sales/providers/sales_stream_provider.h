#pragma once

#include <vector>

#include "core/state/provider_family.h"
#include "core/state/stream_provider.h"
#include "features/sales/domain/entities/sale_entity.h"

// The closed sales of a business (key: business id).
using SalesForBusinessProvider = StreamProvider<std::vector<SaleEntity>>;
using SalesForBusinessFamily = ProviderFamily<SalesForBusinessProvider>;
extern const SalesForBusinessFamily salesForBusinessProvider;
