/*
 * Builds the one import activity without reading another provider, leaving its Ref unused.
 */
#include "features/products/providers/product_csv_import_activity_provider.h"

const ProductCsvImportActivityProvider productCsvImportActivityProvider(
    QStringLiteral("productCsvImportActivityProvider"),
    [](Ref&) { return std::make_shared<ProductCsvImportActivity>(); });
