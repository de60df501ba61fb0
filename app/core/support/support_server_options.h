#pragma once

#include <QString>
#include <memory>

#include "core/state/provider.h"
#include "core/sync/sync_request_timeouts.h"

class PreferencesStore;

// Where the support feedback and the account deletion requests go and how long they may
// take. The shipped app always uses the build's server root and the sync time-outs; only
// tests override supportServerOptionsProvider, to point at a loopback server.
struct SupportServerOptions {
    QString baseUrl;
    SyncRequestTimeouts timeouts;
    // The store the device's sync id is read from; null: the process's store.
    std::shared_ptr<PreferencesStore> preferences;

    static SupportServerOptions build();
};

extern const Provider<SupportServerOptions> supportServerOptionsProvider;
