/*
 * Defines the provider of AuthSessionNotifier, whose state is the signed-in staff member or
 * nothing.
 */
#include "features/auth/data/auth_session_provider.h"

const NotifierProvider<AuthSessionNotifier> authSessionProvider("authSessionProvider");
