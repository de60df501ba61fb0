/*
 * Builds a CategoryRepositoryImpl over the watched database and hands it out as the
 * CategoryRepository interface, so readers don't depend on the implementation.
 */
#include "features/categories/providers/category_repository_provider.h"

#include "core/providers/database_provider.h"
#include "features/categories/data/repositories/category_repository_impl.h"

const CategoryRepositoryProvider categoryRepositoryProvider(
    QStringLiteral("categoryRepositoryProvider"), [](Ref& ref) {
        return std::shared_ptr<CategoryRepository>(
            std::make_shared<CategoryRepositoryImpl>(ref.watch(databaseProvider)));
    });
