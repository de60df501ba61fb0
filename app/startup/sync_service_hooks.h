#pragma once

#include "core/state/provider_container.h"

// The engine's hooks into the session and the device wipe, for the app's provider scope.
ProviderOverride appSyncServiceHooks();
