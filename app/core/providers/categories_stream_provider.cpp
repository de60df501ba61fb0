/*
 * Gives each business id its own watched category list, taken from the repository and rebuilt when
 * that provider changes.
 */
#include "core/providers/categories_stream_provider.h"

#include "core/providers/repository_providers.h"

const CategoriesForBusinessFamily categoriesForBusinessProvider(
    QStringLiteral("categoriesForBusinessProvider"),
    [](Ref& ref, const QString& id) {
        return ref.watch(categoryRepositoryProvider)->watchByBusiness(id);
    },
    /*autoDispose=*/true);
