/*
 * Gives each business id its own live product list, taken from the watched product repository and
 * disposed automatically.
 */
#include "core/providers/products_stream_provider.h"

#include "core/providers/repository_providers.h"

const ProductsForBusinessFamily productsForBusinessProvider(
    QStringLiteral("productsForBusinessProvider"),
    [](Ref& ref, const QString& id) {
        return ref.watch(productRepositoryProvider)->watchByBusiness(id);
    },
    /*autoDispose=*/true);
