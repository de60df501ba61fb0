/*
 * Answers the scripts that switch a business's sync on or off, report that state, and give devices
 * the codes that number their sales. Each handler checks its input, then finds the business, and
 * changes the state only once its checks have passed. The two policy scripts build their reply in
 * policyAnswer, so both report the flag and epoch as the record holds them. claimDevice picks a
 * new code with nextFreeDeviceCode and stores it in the record, where later claims find it.
 */
#include <QRegularExpression>
#include <set>

#include "handler_support.h"
#include "script_handlers.h"
#include "sync_tables.h"

namespace {

using namespace handler_support;

Json policyAnswer(const BusinessRecord& business) {
    Json reply = Json::object();
    reply["ok"] = true;
    reply["business_id"] = business.id.toStdString();
    reply["sync_enabled_remote"] = business.syncEnabled;
    reply["sync_policy_epoch"] = business.policyEpoch;
    return reply;
}

// The lowest "T<n>" that no device of the business uses, counting the codes the server
// handed out and those of the pushed business_devices rows.
QString nextFreeDeviceCode(const BusinessRecord& business) {
    // Static, so the pattern is built once. Codes of another form, such as "A7", take no number.
    static const QRegularExpression numbered(QStringLiteral("^T([0-9]+)$"));
    std::set<int64_t> taken;
    const auto take = [&](const QString& code) {
        // Case, outer spaces and leading zeros make no difference: " t03 " takes number 3.
        const auto match = numbered.match(code.trimmed().toUpper());
        if (match.hasMatch()) taken.insert(match.captured(1).toLongLong());
    };
    for (const auto& [device, code] : business.deviceCodes) take(code);
    // Pushed rows may name devices that never claimed a code here, and their numbers must not be
    // given out again.
    const auto devices = business.rows.find("business_devices");
    if (devices != business.rows.end()) {
        for (const auto& [id, row] : devices->items()) {
            take(json_io::text(row, "device_code").value_or(QString()));
        }
    }
    // Gaps are filled first: with 1, 2 and 4 taken the answer is T3, and with none taken it is T1.
    int64_t next = 1;
    while (taken.count(next)) ++next;
    return QStringLiteral("T%1").arg(next);
}

}  // namespace

namespace script_handlers {

HttpReply syncPolicyStatus(SyncServerState& state, const HttpRequest& request) {
    const QString businessId = request.queryValue(QStringLiteral("business_id"));
    if (businessId.isEmpty()) return HttpReply::error(400, QStringLiteral("missing business_id"));
    const BusinessRecord* business = state.businessById(businessId);
    if (!business) return HttpReply::error(404, QStringLiteral("unknown business"));
    return HttpReply::json(policyAnswer(*business));
}

// Publishing a policy for a business the server has not seen yet registers it under the
// given code, so that switching sync on works before the first push has gone out.
HttpReply setSyncPolicy(SyncServerState& state, const HttpRequest& request) {
    const auto body = jsonObjectBody(request);
    if (!body) return invalidJsonBody();
    const QString businessId = json_io::text(*body, "business_id").value_or(QString());
    const QString code = bodySyncCode(*body);
    const auto enabled = json_io::boolean(*body, "sync_enabled");
    // The flag has to be a JSON boolean; 1 or "true" counts as missing.
    if (businessId.isEmpty() || isMissingSyncCode(code) || !enabled) {
        return HttpReply::error(
            400, QStringLiteral("business_id, sync_code and sync_enabled are required"));
    }
    // Retired codes count too, so a code that another business once used is refused with 409. Past
    // this check the owner is either this business or nobody.
    const BusinessRecord* owner =
        state.businessByCode(code, SyncServerState::CodeMatch::currentOrRetired);
    if (owner && owner->id != businessId) return syncCodeLinkedElsewhere();
    BusinessRecord* business = state.businessById(businessId);
    if (!business) {
        business = &state.createBusiness(businessId, code);
    } else if (!owner) {
        // The business is known, but the code is neither its current one nor one of its retired
        // ones.
        return HttpReply::error(403, QStringLiteral("sync code does not match business"));
    }
    business->syncEnabled = *enabled;
    // Goes up with each accepted request, even when the flag keeps its value.
    ++business->policyEpoch;
    return HttpReply::json(policyAnswer(*business));
}

// A device asks which code numbers its sales; asking again gives the same code.
HttpReply claimDevice(SyncServerState& state, const HttpRequest& request) {
    const auto body = jsonObjectBody(request);
    if (!body) return invalidJsonBody();
    const QString code = bodySyncCode(*body);
    if (isMissingSyncCode(code)) return missingSyncCode();
    // Trimmed, so that an id with stray spaces around it finds the code it was given before.
    const QString deviceId = json_io::text(*body, "device_id").value_or(QString()).trimmed();
    if (deviceId.isEmpty()) return HttpReply::error(400, QStringLiteral("missing device_id"));
    // A retired code is answered with 404 here, although setSyncPolicy accepts one from its own
    // business.
    BusinessRecord* business = state.businessByCode(code, SyncServerState::CodeMatch::currentOnly);
    if (!business) return unknownSyncCode();
    auto it = business->deviceCodes.find(deviceId);
    if (it == business->deviceCodes.end()) {
        // The code is worked out before the device is added, so the search sees only the codes of
        // other devices and of pushed rows.
        it = business->deviceCodes.emplace(deviceId, nextFreeDeviceCode(*business)).first;
    }
    Json reply = Json::object();
    reply["ok"] = true;
    reply["device_code"] = it->second.toStdString();
    return HttpReply::json(reply);
}

}  // namespace script_handlers
