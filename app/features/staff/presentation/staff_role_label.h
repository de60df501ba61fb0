#pragma once

#include <QString>

#include "features/staff/domain/entities/staff_role.h"

class AppLocalizations;

// The role as the staff screens show it, in the user's language.
QString staffRoleLabel(const AppLocalizations& texts, StaffRole role);
