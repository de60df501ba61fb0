#include "handler_support.h"
#include "script_handlers.h"

namespace script_handlers {

// A one-time token that the realtime socket's first message presents. The header's code
// may be a retired one, so a device that has not seen a rotation still hears about changes.
HttpReply syncSocketToken(SyncServerState& state, const HttpRequest& request) {
    using namespace handler_support;
    const auto found =
        businessFromHeader(state, request, SyncServerState::CodeMatch::currentOrRetired);
    if (found.error) return *found.error;
    const auto body = jsonObjectBody(request);
    if (!body) return invalidJsonBody();
    const QString deviceId = json_io::text(*body, "device_id").value_or(QString());
    Json reply = Json::object();
    reply["ok"] = true;
    reply["token"] = state.issueSocketToken(found.business->id, deviceId).toStdString();
    return HttpReply::json(reply);
}

}  // namespace script_handlers
