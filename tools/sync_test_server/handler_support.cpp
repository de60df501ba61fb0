/*
 * Gives the script handlers their common steps, each ending in a usable value or a ready error
 * reply. Sync codes from the header or the body are normalised before they are tested or looked
 * up, and businessFromHeader joins these steps into one lookup. snapshotTablesText stands apart:
 * it reads a record and builds the text of its tables.
 */
#include "handler_support.h"

#include "sync_tables.h"

namespace handler_support {

// Text that does not parse comes back as a discarded value, which is not an object either, so one
// test covers it along with arrays, numbers and the like.
std::optional<Json> jsonObjectBody(const HttpRequest& request) {
    Json body = json_io::parse(request.body);
    if (!body.is_object()) return std::nullopt;
    return body;
}

Json okAnswer() {
    Json reply = Json::object();
    reply["ok"] = true;
    return reply;
}

HttpReply invalidJsonBody() {
    return HttpReply::error(400, QStringLiteral("request body must be a JSON object"));
}

HttpReply missingSyncCode() { return HttpReply::error(400, QStringLiteral("missing sync code")); }

HttpReply unknownSyncCode() { return HttpReply::error(404, QStringLiteral("unknown sync code")); }

HttpReply syncCodeLinkedElsewhere() {
    return HttpReply::error(409,
                            QStringLiteral("sync code already linked to a different business"));
}

QString headerSyncCode(const HttpRequest& request) {
    const QString code = normalizeSyncCode(request.syncCodeHeader());
    return isMissingSyncCode(code) ? QString() : code;
}

bool isMissingSyncCode(const QString& normalizedCode) {
    return normalizedCode.isEmpty() || normalizedCode == QLatin1String("000000");
}

// The placeholder code is passed through here, unlike in headerSyncCode, so callers still have to
// ask isMissingSyncCode.
QString bodySyncCode(const Json& body) {
    return normalizeSyncCode(json_io::text(body, "sync_code").value_or(QString()));
}

// Exactly one member of the result is set. A missing code is answered with 400 before any lookup;
// a code that finds no business gives 404.
HeaderBusiness businessFromHeader(SyncServerState& state, const HttpRequest& request,
                                  SyncServerState::CodeMatch match) {
    const QString code = headerSyncCode(request);
    if (code.isEmpty()) return {nullptr, missingSyncCode()};
    BusinessRecord* business = state.businessByCode(code, match);
    if (!business) return {nullptr, unknownSyncCode()};
    return {business, std::nullopt};
}

std::string snapshotTablesText(const BusinessRecord& business) {
    std::string out = "{";
    for (const QString& table : syncTables()) {
        // The text starts as a lone brace, so a longer one means a table has already been written.
        if (out.size() > 1) out += ',';
        out += json_io::dumpText(Json(table.toStdString()));
        out += ":[";
        const auto it = business.rows.find(table.toStdString());
        if (it != business.rows.end()) {
            bool first = true;
            for (const auto& [id, row] : it->items()) {
                if (!first) out += ',';
                first = false;
                out += json_io::dumpText(row);
            }
        }
        out += ']';
    }
    out += '}';
    return out;
}

}  // namespace handler_support
