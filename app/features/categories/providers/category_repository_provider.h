#pragma once

#include <memory>

#include "core/state/provider.h"
#include "features/categories/domain/repositories/category_repository.h"

// One repository per database instance: the provider watches databaseProvider and builds its
// implementation over the instance it got, so after the device wipe the next read builds one
// over the new database. Kept alive. Screens read it to change data; the live lists watch it.
using CategoryRepositoryProvider = Provider<std::shared_ptr<CategoryRepository>>;
extern const CategoryRepositoryProvider categoryRepositoryProvider;
