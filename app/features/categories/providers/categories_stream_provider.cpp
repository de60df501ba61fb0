/*
 * Turns a business id into the repository's live category stream; watching the repository provider
 * keeps it on the current repository.
 */
#include "features/categories/providers/categories_stream_provider.h"

#include "features/categories/providers/category_repository_provider.h"

const CategoriesForBusinessFamily categoriesForBusinessProvider(
    QStringLiteral("categoriesForBusinessProvider"),
    [](Ref& ref, const QString& id) {
        return ref.watch(categoryRepositoryProvider)->watchByBusiness(id);
    },
    /*autoDispose=*/true);
