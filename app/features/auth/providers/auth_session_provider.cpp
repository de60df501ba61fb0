/*
 * Defines the one provider object that leads to the sign-in session.
 */
#include "features/auth/providers/auth_session_provider.h"

const NotifierProvider<AuthSessionNotifier> authSessionProvider("authSessionProvider");
