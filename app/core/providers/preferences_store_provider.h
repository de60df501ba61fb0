#pragma once

#include <memory>

#include "core/state/provider.h"
#include "core/storage/preferences_store.h"

// The device's preferences file: "preferences.json" in the application support folder, made
// on first read and kept alive. The start-up overrides it with the store it opened before the
// container existed; tests override it with a store in a temporary folder.
extern const Provider<std::shared_ptr<PreferencesStore>> preferencesStoreProvider;
