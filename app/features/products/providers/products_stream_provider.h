#pragma once

#include "core/state/provider_family.h"
#include "core/state/stream_provider.h"
#include "features/products/domain/entities/product_list.h"

// The products of a business (key: business id), in storage order. Kept alive: the list
// stays loaded between the screens that show it. Every listener shares the one list.
using ProductsForBusinessProvider = StreamProvider<ProductList>;
using ProductsForBusinessFamily = ProviderFamily<ProductsForBusinessProvider>;
extern const ProductsForBusinessFamily productsForBusinessProvider;
