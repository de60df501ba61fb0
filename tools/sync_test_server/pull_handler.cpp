#include <string>

#include "handler_support.h"
#include "script_handlers.h"

namespace {

using namespace handler_support;

constexpr int64_t kDefaultPullLimit = 400;
constexpr int64_t kMaxPullLimit = 1000;

std::optional<int64_t> nonNegativeQueryInt(const HttpRequest& request, const QString& key,
                                           int64_t fallback) {
    if (!request.query.hasQueryItem(key)) return fallback;
    bool ok = false;
    const int64_t value = request.queryValue(key).trimmed().toLongLong(&ok);
    if (!ok || value < 0) return std::nullopt;
    return value;
}

std::string dumped(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string dumpedText(const QString& text) { return dumped(Json(text.toStdString())); }

// The record's text, appended to the page as it is written: a page is most of what the
// server sends, and building it as a JSON value first would copy every payload.
void appendChangeRecord(std::string& out, const ChangeEntry& change) {
    std::string& text = change.pulledText;
    if (text.empty()) {
        text += "{\"table\":";
        text += dumpedText(change.table);
        text += ",\"row_id\":";
        text += dumpedText(change.rowId);
        text += ",\"op\":";
        text += dumpedText(change.op);
        text += ",\"payload\":";
        text += dumped(change.payload);
        text += '}';
    }
    out += text;
}

}  // namespace

namespace script_handlers {

// The changes after the cursor, oldest first, at most `limit` of them; with
// exclude_device_id=1 the asking device's own changes are left out. A cursor from before
// the retained history gets reset_required instead of changes.
HttpReply syncPull(SyncServerState& state, const HttpRequest& request) {
    const auto found =
        businessFromHeader(state, request, SyncServerState::CodeMatch::currentOrRetired);
    if (found.error) return *found.error;
    const BusinessRecord& business = *found.business;

    const auto afterCursor = nonNegativeQueryInt(request, QStringLiteral("after_cursor"), 0);
    if (!afterCursor) return HttpReply::error(400, QStringLiteral("invalid after_cursor"));
    const auto limit = nonNegativeQueryInt(request, QStringLiteral("limit"), kDefaultPullLimit);
    if (!limit || *limit == 0) return HttpReply::error(400, QStringLiteral("invalid limit"));
    const QString deviceId = request.queryValue(QStringLiteral("device_id"));
    const bool excludeOwn =
        request.queryValue(QStringLiteral("exclude_device_id")) == QLatin1String("1") &&
        !deviceId.isEmpty();

    const bool resetRequired = *afterCursor < business.retainedThrough;
    std::string changes = "[";
    int64_t serverCursor = business.lastCursor;
    if (!resetRequired) {
        const int64_t pageSize = std::min(*limit, kMaxPullLimit);
        int64_t count = 0;
        for (const ChangeEntry& change : business.log) {
            if (change.cursor <= *afterCursor) continue;
            if (excludeOwn && change.deviceId == deviceId) continue;
            if (count > 0) changes += ',';
            appendChangeRecord(changes, change);
            if (++count == pageSize) {
                serverCursor = change.cursor;
                break;
            }
        }
    }
    changes += ']';
    std::string body = "{\"ok\":true,\"reset_required\":";
    body += resetRequired ? "true" : "false";
    body += ",\"changes\":";
    body += changes;
    body += ",\"server_cursor\":" + std::to_string(serverCursor);
    body += ",\"auth_epoch\":" + std::to_string(business.authEpoch);
    body += '}';
    HttpReply reply;
    reply.body = QByteArray(body.data(), qsizetype(body.size()));
    return reply;
}

}  // namespace script_handlers
