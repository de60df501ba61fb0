/*
 * Posts a small JSON report of use to a sync endpoint, and after an opt-out asks that same
 * endpoint to delete the installation. The preferences hold all the state that decides what
 * happens: the opt-in, the installation id, the last day sent and a pending-deletion flag. Both
 * setEnabled and sendHeartbeat lead into heartbeat, which posts while reporting is on and takes up
 * a pending deletion again while it is off. Requests go out through post, which turns failures
 * into false, so the day is recorded only after a confirmed answer.
 */
#include "core/analytics/usage_heartbeat.h"

#include "core/async/future_of.h"
#include "core/config/user_preferences.h"
#include "core/errors/app_exception.h"
#include "core/storage/preferences_store.h"
#include "core/sync/sync_endpoint.h"
#include "core/sync/sync_http.h"
#include "core/sync/sync_json.h"
#include "core/utils/id_generator.h"

namespace {

const QString kLastSentDayKey = QStringLiteral("tallymar_anonymous_usage_last_sent_day");
const QString kDeletionPendingKey = QStringLiteral("tallymar_anonymous_usage_deletion_pending");
const QString kInstallationIdKey = QStringLiteral("tallymar_anonymous_installation_id");

}  // namespace

AnonymousUsageHeartbeat::AnonymousUsageHeartbeat(UsageHeartbeatOptions options)
    : options_(std::move(options)) {
    if (!options_.preferences)
        throw ArgumentError(QStringLiteral("The usage heartbeat needs a preferences store"));
}

bool AnonymousUsageHeartbeat::enabledNow() const {
    // A missing value counts as enabled: reporting goes on until setEnabled(false) has stored a
    // value.
    return store().getBool(kAnonymousUsageEnabledKey).value_or(true);
}

QString AnonymousUsageHeartbeat::utcDay(const QDateTime& time) {
    return time.toUTC().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QFuture<bool> AnonymousUsageHeartbeat::isEnabled() {
    return QtFuture::makeReadyFuture(enabledNow());
}

QFuture<void> AnonymousUsageHeartbeat::setEnabled(const AppConfig& config, bool enabled) {
    return futureOf([&] {
        store().setBool(kAnonymousUsageEnabledKey, enabled);
        if (enabled) {
            store().remove(kDeletionPendingKey);
            // Without this, a forced post that fails would leave today's mark from an earlier
            // success, and later unforced calls would skip the rest of the day.
            store().remove(kLastSentDayKey);
            // The task is dropped, so the returned future does not carry the outcome of the
            // request.
            heartbeat(config.appType, true);
        } else {
            // Set before the request is made: if it fails, the flag is what lets a later heartbeat
            // call repeat the deletion.
            store().setBool(kDeletionPendingKey, true);
            deleteInstallation();
        }
    });
}

QFuture<void> AnonymousUsageHeartbeat::sendHeartbeat(const AppConfig& config, bool force) {
    return heartbeat(config.appType, force).future();
}

QString AnonymousUsageHeartbeat::installationId() {
    const QString stored = store().getString(kInstallationIdKey).value_or(QString()).trimmed();
    // An id of blanks only counts as missing and is replaced.
    if (!stored.isEmpty()) return stored;
    const QString made = generateUuid();
    // Stored before it is sent anywhere, so that a later deletion can name the same id.
    store().setString(kInstallationIdKey, made);
    return made;
}

Task<bool> AnonymousUsageHeartbeat::post(QByteArray json) {
    try {
        const QString url =
            buildSyncEndpoint(options_.baseUrl.trimmed(), QStringLiteral("usage_heartbeat.php"));
        const SyncTimeouts timeouts{options_.connectMs, options_.exchangeMs, options_.exchangeMs,
                                    options_.exchangeMs};
        const SyncHttpRequest request = SyncHttpRequest::postJson(QUrl(url), std::move(json));
        const SyncHttpResponse response = co_await awaitFuture(sendSyncRequest(request, timeouts));
        co_return response.isSuccess();
    } catch (...) {
        // Silent: the preferences keep what has to be sent again.
    }
    co_return false;
}

Task<void> AnonymousUsageHeartbeat::heartbeat(QString appType, bool force) {
    // Keeps the object alive while the coroutine is suspended, since its frame holds only a bare
    // `this`. The object must therefore be owned by a shared_ptr.
    auto self = shared_from_this();
    try {
        if (!enabledNow()) {
            if (store().getBool(kDeletionPendingKey).value_or(false)) {
                co_await deleteInstallation();
            }
            co_return;
        }
        // Taken once, before the request: a post begun at 23:59 UTC and answered after midnight is
        // recorded for the day it began, so the new day still gets its own.
        const QString today = utcDay(options_.clock->now());
        // `force` skips only this check, not the opt-in or the empty address. With nothing stored
        // the optional differs from today, so the report is due.
        if (!force && store().getString(kLastSentDayKey) == today) co_return;
        if (options_.baseUrl.trimmed().isEmpty()) co_return;
        SyncJson body = SyncJson::object();
        body["installation_id"] = syncJsonText(installationId());
        body["app_type"] = syncJsonText(appType);
        body["platform"] = "windows";
        body["app_version"] = kUsageHeartbeatAppVersion;
        if (co_await post(syncJsonBytes(body))) store().setString(kLastSentDayKey, today);
    } catch (...) {
        // Never raises: a failed heartbeat is tried again at the next call.
    }
}

Task<void> AnonymousUsageHeartbeat::deleteInstallation() {
    auto self = shared_from_this();
    try {
        // Read directly, because installationId() would create and store an id just to have it
        // deleted.
        const QString id = store().getString(kInstallationIdKey).value_or(QString()).trimmed();
        if (id.isEmpty()) {
            // With no id there is nothing the server could be asked to forget, so the request
            // counts as done.
            store().remove(kDeletionPendingKey);
            co_return;
        }
        if (options_.baseUrl.trimmed().isEmpty()) co_return;
        SyncJson body = SyncJson::object();
        body["action"] = "delete";
        body["installation_id"] = syncJsonText(id);
        if (co_await post(syncJsonBytes(body))) {
            store().remove(kDeletionPendingKey);
            store().remove(kLastSentDayKey);
        }
    } catch (...) {
        // The deletion stays pending for the next heartbeat call.
    }
}
