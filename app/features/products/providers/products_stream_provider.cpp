#include "features/products/providers/products_stream_provider.h"

#include "features/products/providers/product_repository_provider.h"

const ProductsForBusinessFamily productsForBusinessProvider(
    QStringLiteral("productsForBusinessProvider"),
    [](Ref& ref, const QString& id) {
        return ref.watch(productRepositoryProvider)->watchByBusiness(id);
    },
    /*autoDispose=*/true);
