#pragma once

#include <memory>

#include "core/state/provider.h"
#include "features/products/domain/csv/product_csv_import.h"

// Whether a product import runs, one for the app: the import menus read it to start an import
// (productCsvImportServices) and to disable their entry while one runs. It watches nothing, so
// an import that goes on across a device wipe still holds the entry disabled. Kept alive.
using ProductCsvImportActivityProvider = Provider<std::shared_ptr<ProductCsvImportActivity>>;
extern const ProductCsvImportActivityProvider productCsvImportActivityProvider;
