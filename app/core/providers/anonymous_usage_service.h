#pragma once

#include <QFuture>
#include <memory>

#include "core/config/app_config.h"
#include "core/state/provider.h"

class PreferencesStore;

// What the usage switch needs of the anonymous usage heartbeat: the stored opt-in and the
// switch itself. The heartbeat's requests belong to the usage service of the sync layer, which
// replaces anonymousUsageServiceProvider's default once it exists.
class AnonymousUsageService {
public:
    virtual ~AnonymousUsageService() = default;
    // The stored opt-in; true when it was never set.
    virtual QFuture<bool> isEnabled() = 0;
    virtual QFuture<void> setEnabled(const AppConfig& config, bool enabled) = 0;
    // The daily heartbeat (or, while switched off, a pending deletion request); never
    // fails. Sends nothing by default.
    virtual QFuture<void> sendHeartbeat(const AppConfig& config, bool force = false);
};

// The opt-in kept in the preferences store, with the bookkeeping of the switch: switching on
// forgets the last sent day and any pending deletion, switching off marks a deletion as
// pending. It sends nothing itself.
class StoredAnonymousUsageService : public AnonymousUsageService {
public:
    explicit StoredAnonymousUsageService(std::shared_ptr<PreferencesStore> preferences)
        : preferences_(std::move(preferences)) {}
    QFuture<bool> isEnabled() override;
    QFuture<void> setEnabled(const AppConfig& config, bool enabled) override;

private:
    std::shared_ptr<PreferencesStore> preferences_;
};

extern const Provider<std::shared_ptr<AnonymousUsageService>> anonymousUsageServiceProvider;
