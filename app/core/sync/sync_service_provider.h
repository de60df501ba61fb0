#pragma once

#include <memory>

#include "core/state/provider.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_service.h"
#include "core/sync/sync_service_options.h"

// The engine's options: the build's server root and app type with the standard timing.
// Only tests override it (their loopback server, their clock); the app has no setting
// that reaches it.
extern const Provider<SyncServiceOptions> syncServiceOptionsProvider;

// What the engine asks of the features above it (the signed-in business, the device wipe).
// Features sit above core, so the app's start-up overrides this with the real hooks
// (appSyncServiceHooks); left alone, nobody is signed in and a wipe request does nothing.
extern const Provider<SyncServiceHooks> syncServiceHooksProvider;

// The sync engine of the live database: made and started when first read, disposed with
// the provider, and made anew (on the new database) after the database provider was
// invalidated by a device wipe. Screen tests override it with a fake SyncEngine.
extern const Provider<std::shared_ptr<SyncEngine>> syncServiceProvider;
