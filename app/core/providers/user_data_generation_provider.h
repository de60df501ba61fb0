#pragma once

#include "core/state/provider.h"

// The generation of the user's data on this device. The device wipe invalidates it, so session
// state kept elsewhere (the selected business, ...) that watches it starts afresh without the
// wipe having to know each piece. Its value means nothing; only the rebuild does.
extern const Provider<int> userDataGenerationProvider;
