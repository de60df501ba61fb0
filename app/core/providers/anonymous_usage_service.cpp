/*
 * Keeps the usage opt-in and its bookkeeping as entries in the preferences store, and sends no
 * request. The provider at the end hands out this stored version by default.
 */
#include "core/providers/anonymous_usage_service.h"

#include "core/async/future_of.h"
#include "core/config/user_preferences.h"
#include "core/providers/preferences_store_provider.h"
#include "core/storage/preferences_store.h"

namespace {
const QString kLastSentDayKey = QStringLiteral("tallymar_anonymous_usage_last_sent_day");
const QString kDeletionPendingKey = QStringLiteral("tallymar_anonymous_usage_deletion_pending");
}  // namespace

// The base version returns an already finished future, so callers can wait on it without a special
// case.
QFuture<void> AnonymousUsageService::sendHeartbeat(const AppConfig&, bool) {
    return QtFuture::makeReadyFuture();
}

QFuture<bool> StoredAnonymousUsageService::isEnabled() {
    return futureOf(
        [this] { return preferences_->getBool(kAnonymousUsageEnabledKey).value_or(true); });
}

QFuture<void> StoredAnonymousUsageService::setEnabled(const AppConfig&, bool enabled) {
    return futureOf([this, enabled] {
        const auto& store = preferences_;
        store->setBool(kAnonymousUsageEnabledKey, enabled);
        if (enabled) {
            store->remove(kDeletionPendingKey);
            store->remove(kLastSentDayKey);
        } else {
            // The last sent day stays stored here; only switching on again removes it.
            store->setBool(kDeletionPendingKey, true);
        }
    });
}

// Watching the store provider means a replaced store also gets a new service.
const Provider<std::shared_ptr<AnonymousUsageService>> anonymousUsageServiceProvider(
    QStringLiteral("anonymousUsageServiceProvider"),
    [](Ref& ref) -> std::shared_ptr<AnonymousUsageService> {
        return std::make_shared<StoredAnonymousUsageService>(ref.watch(preferencesStoreProvider));
    });
