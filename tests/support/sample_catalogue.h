#pragma once

#include <vector>

#include "features/products/domain/entities/product_entity.h"

// A catalogue of `count` products for measuring search and grids: every seventh is a cake, the
// rest tea; a SKU and barcode each; a description on every third; spread over twelve
// categories with the ids "c0" to "c11".
std::vector<ProductEntity> sampleCatalogue(int count);
