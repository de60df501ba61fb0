/*
 * Builds the override that gives the sync engine its session lookup and device wipe.
 */
#include "startup/sync_service_hooks.h"

#include "core/sync/sync_service_provider.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/settings/data/device_wipe_preferences.h"

ProviderOverride appSyncServiceHooks() {
    return syncServiceHooksProvider.overrideWith([](Ref& ref) {
        // The hooks run after this callback has returned, so they keep the container, not ref, and
        // read the session at the time of each call.
        ProviderContainer* container = &ref.container();
        SyncServiceHooks hooks;
        hooks.signedInBusinessId = [container]() -> std::optional<QString> {
            const std::optional<StaffEntity> staff = container->read(authSessionProvider);
            if (!staff) return std::nullopt;
            return staff->businessId;
        };
        hooks.wipeDevice = [container] { return wipeTallymarUserDataStores(*container); };
        return hooks;
    });
}
