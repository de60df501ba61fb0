#include "core/providers/anonymous_usage_service.h"

#include "core/config/user_preferences.h"
#include "core/providers/ready_futures.h"
#include "core/storage/preferences_store.h"

namespace {
const QString kLastSentDayKey = QStringLiteral("tallymar_anonymous_usage_last_sent_day");
const QString kDeletionPendingKey = QStringLiteral("tallymar_anonymous_usage_deletion_pending");
}  // namespace

QFuture<void> AnonymousUsageService::sendHeartbeat(const AppConfig&, bool) { return readyFuture(); }

QFuture<bool> StoredAnonymousUsageService::isEnabled() {
    return runNow([] {
        return PreferencesStore::instance()->getBool(kAnonymousUsageEnabledKey).value_or(true);
    });
}

QFuture<void> StoredAnonymousUsageService::setEnabled(const AppConfig&, bool enabled) {
    return runNow([enabled] {
        const auto store = PreferencesStore::instance();
        store->setBool(kAnonymousUsageEnabledKey, enabled);
        if (enabled) {
            store->remove(kDeletionPendingKey);
            store->remove(kLastSentDayKey);
        } else {
            store->setBool(kDeletionPendingKey, true);
        }
    });
}

const Provider<std::shared_ptr<AnonymousUsageService>> anonymousUsageServiceProvider(
    QStringLiteral("anonymousUsageServiceProvider"),
    [](Ref&) -> std::shared_ptr<AnonymousUsageService> {
        return std::make_shared<StoredAnonymousUsageService>();
    });
