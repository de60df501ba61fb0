/*
 * Keeps a business's online sync switch in step with the server and sees to its pairing code. A
 * switch-off is remembered in the preferences before it is sent and forgotten once the server has
 * settled it, so a failed request is repeated later. applyRemoteSyncPolicy delivers such a pending
 * switch-off first, and only then asks for the server's switch and stores it with its epoch. The
 * code methods write the business row and mark its data pending for sync. Parameters are taken by
 * value because the coroutines still use them after a suspension.
 */
#include "core/sync/sync_policy.h"

#include <QUrlQuery>

#include "core/database/daos/business_dao.h"
#include "core/database/db_session.h"
#include "core/database/sync_bookkeeping.h"
#include "core/database/sync_status.h"
#include "core/errors/app_exception.h"
#include "core/sync/sync_endpoint.h"
#include "core/sync/sync_json.h"
#include "core/utils/sync_codes.h"

namespace {

// Encodes characters such as & and =, so an id cannot break up the query string. The result is
// plain ASCII, which makes the Latin-1 conversion lossless.
QString queryEncoded(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Change sets are built outside co_await expressions: GCC 12 destroys brace-initialised
// temporaries of such an expression twice.
BusinessesCompanion switchChange(const QString& id, bool enabled) {
    // Sets no sync status, unlike codeChange, which marks the row as pending together with its new
    // code.
    return BusinessesCompanion({.id = id, .syncEnabled = enabled});
}

BusinessesCompanion codeChange(const QString& id, const QString& code) {
    return BusinessesCompanion(
        {.id = id, .syncCode = code, .syncStatus = syncStatusName(SyncStatus::pending)});
}

// An answer without a readable epoch counts as 0. With no epoch stored yet that is not newer, so
// such an answer takes effect only where the switch itself differs.
int64_t integerOrZero(const QJsonValue& value) { return syncJsonInteger(value).value_or(0); }

}  // namespace

// The business id ends the key, so each business has its own epoch. Changing the fixed part would
// leave the values already stored unread.
QString SyncPolicy::policyEpochPreferenceKey(const QString& businessId) {
    return QStringLiteral("tallymar_sync_policy_epoch_") + businessId;
}

QString SyncPolicy::unpublishedSwitchOffPreferenceKey(const QString& businessId) {
    return QStringLiteral("tallymar_sync_policy_unpublished_off_") + businessId;
}

bool SyncPolicy::hasUnpublishedSwitchOff(const QString& businessId) const {
    return context_->db->preferences()
        .getBool(unpublishedSwitchOffPreferenceKey(businessId))
        .value_or(false);
}

// "Nothing pending" is kept as an absent key, which hasUnpublishedSwitchOff reads as false.
void SyncPolicy::setUnpublishedSwitchOff(const QString& businessId, bool pending) const {
    PreferencesStore& preferences = context_->db->preferences();
    if (pending) {
        preferences.setBool(unpublishedSwitchOffPreferenceKey(businessId), true);
    } else {
        preferences.remove(unpublishedSwitchOffPreferenceKey(businessId));
    }
}

// True means that nothing is left to tell the server; false means that the request failed and the
// flag still stands for a later try. Errors are logged and do not reach the caller.
Task<bool> SyncPolicy::publishPendingSwitchOff(BusinessesData business) {
    const QString id = business.id();
    const QString code = normalizePairingCodeInput(business.syncCode());
    if (isPlaceholderOrMissingSyncCode(code)) {
        // Without a code the server cannot know the business, so there is nothing to tell.
        setUnpublishedSwitchOff(id, false);
        co_return true;
    }
    try {
        co_await pushRemoteSyncPolicy(id, false, code);
    } catch (const std::exception& e) {
        context_->log(QStringLiteral("Switch-off of business %1 not published yet: %2")
                          .arg(id, errorDisplayText(e)));
        co_return false;
    }
    context_->log(QStringLiteral("Published switch-off of business %1").arg(id));
    co_return true;
}

// Three results: the server's switch when it is known, false also while a local switch-off is
// still undelivered or has just been made, and none when the request, the answer or the local
// write failed.
Task<std::optional<bool>> SyncPolicy::applyRemoteSyncPolicy(BusinessesData business,
                                                            QString baseUrl) {
    const QString id = business.id();
    if (hasUnpublishedSwitchOff(id)) {
        // With the switch on again, the remembered switch-off is out of date. With it still off,
        // the server must hear of it first, or its answer below would still say "on".
        if (business.syncEnabled()) {
            // Switched on again since: the newer choice stands and goes out by itself.
            setUnpublishedSwitchOff(id, false);
        } else if (!co_await publishPendingSwitchOff(business)) {
            co_return false;
        }
    }

    SyncHttpResponse response;
    QString body;
    try {
        const QString script = QStringLiteral("sync_policy_status.php?business_id=") +
                               queryEncoded(id) + QStringLiteral("&app_type=") +
                               queryEncoded(context_->options.appType);
        response =
            co_await requests_.send(SyncHttpRequest::get(QUrl(buildSyncEndpoint(baseUrl, script))));
        body = response.text();
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    if (!response.isSuccess()) co_return std::nullopt;
    const auto answer = response.jsonObject();
    if (!answer || !syncAnswerOk(*answer)) co_return std::nullopt;

    const QJsonValue remoteSwitch = answer->value(QStringLiteral("sync_enabled_remote"));
    // Anything but a JSON true counts as off, an absent field included.
    const bool remoteOn = remoteSwitch.isBool() && remoteSwitch.toBool();
    const int64_t remoteEpoch = integerOrZero(answer->value(QStringLiteral("sync_policy_epoch")));
    try {
        PreferencesStore& preferences = context_->db->preferences();
        const int64_t storedEpoch = preferences.getInt(policyEpochPreferenceKey(id)).value_or(0);
        // Either condition is enough. With epoch 4 stored and 5 received, an equal switch is
        // written again and the epoch moves to 5; with 5 on both sides, a different switch still
        // takes the server's value.
        if (remoteEpoch > storedEpoch || remoteOn != business.syncEnabled()) {
            // A switch-off made while the answer was on its way must not be undone by it.
            if (remoteOn && hasUnpublishedSwitchOff(id)) co_return false;
            const BusinessesCompanion change = switchChange(id, remoteOn);
            co_await awaitFuture(context_->db->businessDao().updateBusiness(change));
            // Stored only after the row was written. If the update throws, the old epoch remains
            // and the next pass can apply the same answer again.
            preferences.setInt(policyEpochPreferenceKey(id), remoteEpoch);
            // The callback is optional, hence the test. It runs only when the server's switch is
            // on, after the row holds the new state.
            if (remoteOn && clearRetryBackoff_) clearRetryBackoff_();
            context_->log(QStringLiteral("Applied remote sync policy for %1: enabled=%2 epoch=%3 "
                                         "local_epoch=%4")
                              .arg(id, remoteOn ? QStringLiteral("true") : QStringLiteral("false"))
                              .arg(remoteEpoch)
                              .arg(storedEpoch));
        }
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    co_return remoteOn;
}

// Ends in one of three ways: the server confirms, the conflict handler takes over, or an exception
// leaves. After an exception the flag of a switch-off stays set, which is what
// publishPendingSwitchOff counts on. A switch-on clears the flag at once, before anything is sent.
Task<void> SyncPolicy::pushRemoteSyncPolicy(QString businessId, bool enabled, QString syncCode) {
    // Remembered before the request: until the server has it, no pass may let the old
    // remote "on" switch the business back on.
    setUnpublishedSwitchOff(businessId, !enabled);
    SyncJson request = SyncJson::object();
    request["business_id"] = syncJsonText(businessId);
    request["sync_code"] = syncJsonText(syncCode);
    request["sync_enabled"] = enabled;
    request["app_type"] = syncJsonText(context_->options.appType);
    const SyncHttpResponse response = co_await requests_.send(SyncHttpRequest::postJson(
        QUrl(buildSyncEndpoint(context_->options.baseUrl, QStringLiteral("set_sync_policy.php"))),
        syncJsonBytes(request)));
    const QString body = response.text();
    if (response.isSuccess()) {
        const auto answer = response.jsonObject();
        // A success status alone is no confirmation. If the body does not say so as well, the flag
        // must stay, so this throws before it is cleared.
        if (!answer || !syncAnswerOk(*answer)) {
            throw PlainException(QStringLiteral("set_sync_policy invalid response"));
        }
        // Keeping the epoch of our own change means that applyRemoteSyncPolicy does not take the
        // same epoch for a newer one when it next asks.
        context_->db->preferences().setInt(
            policyEpochPreferenceKey(businessId),
            integerOrZero(answer->value(QStringLiteral("sync_policy_epoch"))));
        setUnpublishedSwitchOff(businessId, false);
        co_return;
    }
    if (co_await requests_.handleConflictResponse(body, businessId, response.status)) {
        // The code belongs to another business now; this one is off locally for good.
        setUnpublishedSwitchOff(businessId, false);
        co_return;
    }
    // The text of this exception can reach the log through publishPendingSwitchOff, so the sync
    // code is passed along to be taken out of the body first.
    throw PlainException(QStringLiteral("set_sync_policy %1: %2")
                             .arg(response.status)
                             .arg(redactSyncSecrets(body, {syncCode})));
}

// Gives the normalised code, or none when the business is gone or the database job failed. A
// usable code in the given copy is returned without touching the database.
Task<std::optional<QString>> SyncPolicy::ensureValidSyncCodeForEnabledBusiness(
    BusinessesData business) {
    const QString id = business.id();
    const QString normal = normalizePairingCodeInput(business.syncCode());
    if (!isPlaceholderOrMissingSyncCode(normal)) co_return normal;
    try {
        // The business was read when the pass began, before the server's switch was asked
        // for: a code it was given since (a regeneration the owner was shown) stands. So the
        // row is read again and the new code written in the same job.
        const QString made = generateSyncCode();
        // The job captures copies of the id and the new code. It answers with a pair: the code
        // that holds now, and whether this call made it. An empty code means that the row no
        // longer exists.
        const QFuture<std::pair<QString, bool>> ensuring =
            context_->db->run([id, made](DbSession& s) {
                return s.transaction([&] {
                    const std::optional<BusinessesData> current = BusinessDao::getById(s, id);
                    if (!current) return std::pair(QString(), false);
                    const QString stored = normalizePairingCodeInput(current->syncCode());
                    if (!isPlaceholderOrMissingSyncCode(stored)) return std::pair(stored, false);
                    BusinessDao::updateBusiness(s, codeChange(id, made));
                    // Runs in the transaction that writes the code, so the new code and the
                    // pending marks are stored together or not at all.
                    SyncBookkeeping::markBusinessTreePending(s, id);
                    return std::pair(made, true);
                });
            });
        const auto [code, generated] = co_await awaitFuture(ensuring);
        if (code.isEmpty()) co_return std::nullopt;
        // Logged only for a code written here; one found on the second reading is returned
        // silently.
        if (generated)
            context_->log(QStringLiteral("Auto-generated sync code for enabled business ") + id);
        co_return code;
    } catch (const std::exception& e) {
        context_->log(QStringLiteral("Failed to generate sync code for business %1: %2")
                          .arg(id, errorDisplayText(e)));
    }
    co_return std::nullopt;
}

// Replaces the code even when the present one is valid. Errors are not caught here, unlike in
// ensureValidSyncCodeForEnabledBusiness, so the caller learns why no new code was made.
Task<QString> SyncPolicy::regeneratePairingCode(QString businessId) {
    const auto business = co_await awaitFuture(context_->db->businessDao().getById(businessId));
    if (!business) throw StateError(QStringLiteral("Business not found"));
    // Checked before a code is generated, so a refusal leaves the stored code as it was.
    if (!business->syncEnabled()) {
        throw StateError(
            QStringLiteral("Turn on online sync before regenerating the pairing code."));
    }
    const QString code = generateSyncCode();
    const BusinessesCompanion change = codeChange(businessId, code);
    co_await awaitFuture(context_->db->businessDao().updateBusiness(change));
    co_await awaitFuture(context_->db->markBusinessTreePending(businessId));
    context_->log(QStringLiteral("Regenerated pairing code for business ") + businessId);
    // Reached only after both writes have finished, so a code that is returned is already stored.
    co_return code;
}
