#pragma once

#include <vector>

#include "core/config/app_config.h"
#include "core/providers/app_bootstrap_provider.h"
#include "core/providers/app_config_provider.h"
#include "core/state/provider_container.h"
#include "support/ui/closed_sync_server.h"

// The app as the sweeps open it: the sync layer's probe finds nothing listening (so its offline
// notice comes up), the start-up bootstrap has run, and the flavour is the one asked for.
inline std::vector<ProviderOverride> sweepAppOverrides(bool restaurant) {
    std::vector<ProviderOverride> overrides{
        closedSyncServerOptions(),
        appBootstrapProvider.overrideWith(
            [](Ref&) { return QtFuture::makeReadyFuture(std::monostate{}); }),
    };
    if (restaurant)
        overrides.push_back(appConfigProvider.overrideWithValue(AppConfig::restaurant()));
    return overrides;
}
