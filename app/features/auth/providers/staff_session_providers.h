#pragma once

#include <QFuture>
#include <QString>
#include <optional>

#include "core/state/provider.h"
#include "features/staff/domain/entities/staff_entity.h"

class ProviderContainer;

// What the staff screens follow of the session and of the business selection. Both sit
// above the staff feature (the session follows staff rows, a new business makes its first
// staff member), so the staff screens do not include them: these are declared here and
// defined by the shell (shell/staff_session_providers.cpp) on top of the auth session and
// the effective business.

// The signed-in member, or none; follows the auth session.
extern const Provider<std::optional<StaffEntity>> signedInStaffProvider;
// The effective business's id, or none.
extern const Provider<std::optional<QString>> staffBusinessIdProvider;
// The effective business's name, or none.
extern const Provider<std::optional<QString>> staffBusinessNameProvider;

// Signs `member` in again (after the member changed their own record).
QFuture<void> signInStaffAgain(ProviderContainer& container, const StaffEntity& member);
