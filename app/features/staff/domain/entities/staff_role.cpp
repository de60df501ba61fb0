/*
 * Translates roles to their stored names and back, with cashier as the fallback in both
 * directions.
 */
#include "features/staff/domain/entities/staff_role.h"

QString staffRoleName(StaffRole role) {
    switch (role) {
        case StaffRole::admin:
            return QStringLiteral("admin");
        case StaffRole::manager:
            return QStringLiteral("manager");
        case StaffRole::cashier:
            return QStringLiteral("cashier");
        case StaffRole::waiter:
            return QStringLiteral("waiter");
        case StaffRole::kitchen:
            return QStringLiteral("kitchen");
    }
    return QStringLiteral("cashier");
}

StaffRole staffRoleFromStored(const QString& stored) {
    // Comparing against staffRoleName() keeps the spelling of the names in one place. The match is
    // exact, and a role absent from allStaffRoles would read back as cashier.
    for (StaffRole role : allStaffRoles) {
        if (stored == staffRoleName(role)) return role;
    }
    return StaffRole::cashier;
}

QString toString(StaffRole role) { return QStringLiteral("StaffRole.") + staffRoleName(role); }
