/*
 * Reduces a stored staff row to its entity, turning the role's stored name into a StaffRole.
 */
#include "features/staff/data/mappers/staff_mapper.h"

StaffEntity StaffRowMapping::toEntity(const StaffUser& row) {
    return StaffEntity{row.id(), row.businessId(), row.displayName(),
                       staffRoleFromStored(row.role()), row.isActive()};
}
