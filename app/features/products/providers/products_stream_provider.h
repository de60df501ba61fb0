#pragma once

#include <vector>

#include "core/state/provider_family.h"
#include "core/state/stream_provider.h"
#include "features/products/domain/entities/product_entity.h"

// The products of a business (key: business id), in storage order. Kept alive: the list
// stays loaded between the screens that show it.
using ProductsForBusinessProvider = StreamProvider<std::vector<ProductEntity>>;
using ProductsForBusinessFamily = ProviderFamily<ProductsForBusinessProvider>;
extern const ProductsForBusinessFamily productsForBusinessProvider;
