#pragma once

#include "core/database/schema/rows/businesses_data.h"
#include "features/business/domain/entities/business_entity.h"

struct BusinessesDataMapper {
    // The nineteen fields one to one; the row's sync_status is not carried.
    static BusinessEntity toEntity(const BusinessesData& row);
};
