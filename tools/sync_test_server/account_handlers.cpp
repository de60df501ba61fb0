#include "handler_support.h"
#include "script_handlers.h"

namespace script_handlers {

// Deletes the business with everything the server holds of it, when the code is its
// current one.
HttpReply accountDelete(SyncServerState& state, const HttpRequest& request) {
    using namespace handler_support;
    const auto body = jsonObjectBody(request);
    if (!body) return invalidJsonBody();
    const QString businessId = json_io::text(*body, "business_id").value_or(QString());
    const QString code = bodySyncCode(*body);
    if (businessId.isEmpty() || isMissingSyncCode(code)) {
        return HttpReply::error(400, QStringLiteral("business_id and sync_code are required"));
    }
    const BusinessRecord* business = state.businessById(businessId);
    if (!business) return HttpReply::error(404, QStringLiteral("unknown business"));
    if (business->syncCode != code) {
        return HttpReply::error(403, QStringLiteral("sync code does not match business"));
    }
    state.removeBusiness(businessId);
    return HttpReply::json(okAnswer());
}

// The app's reachability probe: any 2xx answer will do.
HttpReply storeConfig(SyncServerState&, const HttpRequest&) {
    return HttpReply::json(handler_support::okAnswer());
}

}  // namespace script_handlers
