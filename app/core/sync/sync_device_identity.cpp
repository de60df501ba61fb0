/*
 * Keeps a random UUID in the preferences as this device's sync id and posts it, with the pairing
 * code and app type, to claim_device.php in exchange for a device code. Both public methods get
 * the id through loadOrCreateDeviceId, so they share the stored value. A claim that fails with a
 * standard exception is logged and yields none.
 */
#include "core/sync/sync_device_identity.h"

#include "core/errors/app_exception.h"
#include "core/sync/sync_endpoint.h"
#include "core/sync/sync_json.h"
#include "core/utils/id_generator.h"

QString SyncDeviceIdentity::ensureDeviceId() {
    // Later calls skip the preferences, so a change to the stored id goes unnoticed by this
    // object.
    if (!deviceId_) deviceId_ = loadOrCreateDeviceId(true);
    return *deviceId_;
}

QString SyncDeviceIdentity::loadOrCreateDeviceId(bool logCreation) {
    PreferencesStore& preferences = context_->db->preferences();
    const QString key = QString::fromLatin1(kDeviceIdPreferenceKey);
    const QString stored = preferences.getString(key).value_or(QString());
    // An empty stored value counts as missing and is replaced.
    if (!stored.isEmpty()) return stored;
    const QString made = generateUuid();
    preferences.setString(key, made);
    if (logCreation) context_->log(QStringLiteral("Generated device id: ") + made);
    return made;
}

Task<std::optional<QString>> SyncDeviceIdentity::claimServerDeviceCode(QString baseUrl,
                                                                       QString syncCode) {
    try {
        SyncJson request = SyncJson::object();
        request["sync_code"] = syncJsonText(syncCode);
        // An id first made here is stored without a log line; deviceId_ stays unset, and
        // ensureDeviceId later reads the same id from the preferences.
        request["device_id"] = syncJsonText(loadOrCreateDeviceId(false));
        request["app_type"] = syncJsonText(context_->options.appType);
        const SyncHttpResponse response = co_await requests_.send(SyncHttpRequest::postJson(
            QUrl(buildSyncEndpoint(baseUrl, QStringLiteral("claim_device.php"))),
            syncJsonBytes(request)));
        const QString body = response.text();
        if (!response.isSuccess()) {
            requests_.logHttpResponse(QStringLiteral("claim_device failed"), body, response.status,
                                      syncCode);
            co_return std::nullopt;
        }
        const auto answer = response.jsonObject();
        if (answer && syncAnswerOk(*answer)) {
            const QJsonValue code = answer->value(QStringLiteral("device_code"));
            // For example, " ab12 " becomes "AB12".
            if (code.isString()) co_return code.toString().trimmed().toUpper();
            co_return std::nullopt;
        }
        context_->log(QStringLiteral("claim_device invalid payload: ") +
                      syncBodyPreview(body, {syncCode}));
    } catch (const std::exception& e) {
        context_->log(QStringLiteral("claim_device exception: ") + errorDisplayText(e));
    }
    co_return std::nullopt;
}
