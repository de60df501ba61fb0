#pragma once

#include <QString>

#include "features/staff/domain/entities/staff_role.h"

// One staff account as the screens see it. Carries neither the PIN salt, the digest nor
// the creation time. A plain record; two entities are never compared by value.
struct StaffEntity {
    QString id;
    QString businessId;
    QString displayName;
    StaffRole role = StaffRole::cashier;
    bool isActive = true;
};
