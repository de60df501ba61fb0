#pragma once

#include <vector>

#include "core/state/provider_container.h"

class TallymarHost;

// The app's start-up in the host's window: opens the crash log, installs the error hooks,
// restores full screen when the user asked for it, and mounts the provider container over the
// root view TallymarApp. An error before the root view is mounted is recorded and leaves a
// plain failure page in the window instead. Never throws. `testOverrides` join the scope's
// own; the app passes none, tests aim the sync server at loopback with them.
void bootstrapTallymar(TallymarHost& host, std::vector<ProviderOverride> testOverrides = {});
