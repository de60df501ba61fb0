#pragma once

#include <QString>
#include <vector>

#include "features/staff/domain/entities/staff_entity.h"

// The members the staff list shows: sorted by display name in plain character-code order
// (so every capitalised name comes before the lower-case ones), disabled members only when
// asked for, and, for a search text, those whose lower-cased name or stored role name
// ("admin", "cashier", ...) holds the trimmed, lower-cased text.
std::vector<StaffEntity> applyStaffFilters(std::vector<StaffEntity> staff,
                                           const QString& searchText, bool showDisabled);

struct StaffCounts {
    int total = 0;
    int active = 0;
    int disabled = 0;
};
StaffCounts countStaff(const std::vector<StaffEntity>& staff);
