#include "features/products/providers/products_stream_provider.h"

#include "features/products/providers/product_repository_provider.h"

const ProductsForBusinessFamily productsForBusinessProvider(
    QStringLiteral("productsForBusinessProvider"),
    [](Ref& ref, const QString& id) {
        return ref.watch(productRepositoryProvider)->watchByBusiness(id);
    },
    // Kept when the register closes: going back to it must not read every product again.
    // The watched query stays subscribed, so the list is read anew only when its tables
    // change.
    /*autoDispose=*/false);
