#pragma once

#include <vector>

#include "core/state/provider_family.h"
#include "core/state/stream_provider.h"
#include "features/categories/domain/entities/category_entity.h"

// The categories of a business (key: business id), in storage order.
using CategoriesForBusinessProvider = StreamProvider<std::vector<CategoryEntity>>;
using CategoriesForBusinessFamily = ProviderFamily<CategoriesForBusinessProvider>;
extern const CategoriesForBusinessFamily categoriesForBusinessProvider;
