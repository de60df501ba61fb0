#pragma once

#include <QString>
#include <array>

// What a staff account may do; stored in staff_users.role by the value's name.
enum class StaffRole { admin, manager, cashier, waiter, kitchen };

// The five roles in their declared order.
inline constexpr std::array<StaffRole, 5> allStaffRoles = {StaffRole::admin, StaffRole::manager,
                                                           StaffRole::cashier, StaffRole::waiter,
                                                           StaffRole::kitchen};

// The stored name: "admin", "manager", "cashier", "waiter", "kitchen".
QString staffRoleName(StaffRole role);
// The role of a stored name; any text other than the five exact names ("Admin", "owner", "")
// reads as cashier.
StaffRole staffRoleFromStored(const QString& stored);
// "StaffRole." followed by the name.
QString toString(StaffRole role);
