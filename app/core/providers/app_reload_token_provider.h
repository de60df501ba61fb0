#pragma once

#include "core/state/provider.h"

// The identity of the whole app view: the root view rebuilds every screen when it changes.
// Its value is 0 and nothing changes it during a run.
extern const Provider<int> appReloadTokenProvider;
