#pragma once

#include <memory>

#include "core/state/provider.h"

// What the device wipe's callers need of the cloud sync engine: that its timers, change
// listener and realtime connections end before any data is erased.
class SyncEngineStopper {
public:
    virtual ~SyncEngineStopper() = default;
    virtual void stop() = 0;
};

// The engine of the live database as a stopper. Until the engine is part of the app, the
// default only logs "Sync service stopped"; screen tests override it to count the calls.
extern const Provider<std::shared_ptr<SyncEngineStopper>> syncEngineStopperProvider;
