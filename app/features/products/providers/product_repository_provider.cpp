/*
 * Builds the product repository on the database; because it watches databaseProvider, a replaced
 * database leads to a new repository over it.
 */
#include "features/products/providers/product_repository_provider.h"

#include "core/providers/database_provider.h"
#include "features/products/data/repositories/product_repository_impl.h"

const ProductRepositoryProvider productRepositoryProvider(
    QStringLiteral("productRepositoryProvider"), [](Ref& ref) {
        return std::shared_ptr<ProductRepository>(
            std::make_shared<ProductRepositoryImpl>(ref.watch(databaseProvider)));
    });
