#pragma once

#include <memory>

#include "core/state/provider.h"
#include "core/sync/sync_engine.h"

// The sync engine of the live database: made and started when first read, disposed with
// the provider, and made anew (on the new database) after the database provider was
// invalidated by a device wipe. Screen tests override it with a fake SyncEngine.
extern const Provider<std::shared_ptr<SyncEngine>> syncServiceProvider;
