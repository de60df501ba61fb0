#pragma once

#include <memory>

#include "core/state/provider.h"
#include "core/utils/clock.h"

// The app's clock: the machine's, unless a test overrides it with a clock of its own. Screens
// and the database read "now" from here.
extern const Provider<std::shared_ptr<Clock>> clockProvider;
