/*
 * Declares the stateless, one-way conversion from a stored product row to its entity.
 */
#pragma once

#include "core/database/schema/rows/product.h"
#include "features/products/domain/entities/product_entity.h"

struct ProductMapper {
    static ProductEntity toEntity(const Product& row);
};
