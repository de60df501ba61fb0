#pragma once

#include "core/config/app_config.h"
#include "core/state/provider.h"

// The build's constant configuration; kept alive and never changed during a run. The
// start-up overrides it with the same constant so every reader sees one instance.
extern const Provider<AppConfig> appConfigProvider;
