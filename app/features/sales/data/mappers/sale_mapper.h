/*
 * Declares the stateless conversion from a sale row to its entity.
 */
#pragma once

#include "core/database/schema/rows/sale.h"
#include "features/sales/domain/entities/sale_entity.h"

struct SaleMapper {
    static SaleEntity toEntity(const Sale& row);
};
