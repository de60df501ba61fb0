#pragma once

#include <QString>

#include "features/staff/domain/entities/staff_entity.h"

// What the first business's setup made: the business and its administrator, whom the
// onboarding then signs in.
struct FirstBusinessSetupResult {
    QString businessId;
    StaffEntity admin;
};
