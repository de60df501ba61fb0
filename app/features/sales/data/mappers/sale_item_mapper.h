#pragma once

#include "core/database/schema/rows/sale_item.h"
#include "features/sales/domain/entities/sale_entity.h"

struct SaleItemDataMapper {
    // The kitchen status comes out normalized.
    static SaleItemEntity toEntity(const SaleItem& row);
};
