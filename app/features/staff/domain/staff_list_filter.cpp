/*
 * Works on the arguments alone and keeps no state: one function sorts and narrows a staff list,
 * the other counts one.
 */
#include "features/staff/domain/staff_list_filter.h"

#include <algorithm>

std::vector<StaffEntity> applyStaffFilters(std::vector<StaffEntity> staff,
                                           const QString& searchText, bool showDisabled) {
    const QString query = searchText.trimmed().toLower();
    // Members with equal names keep their incoming order.
    std::stable_sort(staff.begin(), staff.end(), [](const StaffEntity& a, const StaffEntity& b) {
        return QString::compare(a.displayName, b.displayName, Qt::CaseSensitive) < 0;
    });
    std::vector<StaffEntity> out;
    for (StaffEntity& member : staff) {
        if (!showDisabled && !member.isActive) continue;
        // Stored role names are already lower case, so only the query and display name are
        // lowered; "Mana" finds a manager.
        if (!query.isEmpty() && !member.displayName.toLower().contains(query) &&
            !staffRoleName(member.role).contains(query)) {
            continue;
        }
        out.push_back(std::move(member));
    }
    return out;
}

StaffCounts countStaff(const std::vector<StaffEntity>& staff) {
    StaffCounts counts;
    counts.total = int(staff.size());
    for (const StaffEntity& member : staff) counts.active += member.isActive ? 1 : 0;
    // With 5 accounts and 3 active, this gives 2.
    counts.disabled = counts.total - counts.active;
    return counts;
}
