#pragma once

#include "core/database/schema/rows/staff_user.h"
#include "features/staff/domain/entities/staff_entity.h"

struct StaffRowMapping {
    // A stored role other than the five exact names ("Admin", "owner", "") reads as cashier.
    static StaffEntity toEntity(const StaffUser& row);
};
