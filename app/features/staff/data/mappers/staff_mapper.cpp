#include "features/staff/data/mappers/staff_mapper.h"

namespace {
StaffRole _parseRole(const QString& stored) {
    for (StaffRole role : allStaffRoles) {
        if (stored == staffRoleName(role)) return role;
    }
    return StaffRole::cashier;
}
}  // namespace

StaffEntity StaffRowMapping::toEntity(const StaffUser& row) {
    return StaffEntity{row.id(), row.businessId(), row.displayName(), _parseRole(row.role()),
                       row.isActive()};
}
