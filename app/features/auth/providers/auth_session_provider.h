#pragma once

#include "core/state/notifier_provider.h"
#include "features/auth/domain/auth_session_notifier.h"

// The signed-in staff member, or none. Kept alive for the whole process.
extern const NotifierProvider<AuthSessionNotifier> authSessionProvider;
