#pragma once

#include <QString>
#include <optional>
#include <string>

#include "http_exchange.h"
#include "server_state.h"

// What the script handlers share: reading bodies, finding the business, the error answers
// the devices react to, and the snapshot of a business.
namespace handler_support {

// The body as a JSON object; none for anything else.
std::optional<Json> jsonObjectBody(const HttpRequest& request);

// {"ok": true}
Json okAnswer();
HttpReply invalidJsonBody();
HttpReply missingSyncCode();
// The devices re-seed a business when they read this (status 404, "unknown sync code").
HttpReply unknownSyncCode();
// The devices switch sync off when they read this (status 409, "sync code already linked").
HttpReply syncCodeLinkedElsewhere();

// The code of the X-Tallymar-Sync-Code header, normalised; empty for none or the
// placeholder of a business without a code.
QString headerSyncCode(const HttpRequest& request);
bool isMissingSyncCode(const QString& normalizedCode);
// The body's "sync_code", normalised; empty when absent or not a text.
QString bodySyncCode(const Json& body);

// Resolves the business of a request that carries the sync code header: either the
// business or the error answer to send.
struct HeaderBusiness {
    BusinessRecord* business = nullptr;
    std::optional<HttpReply> error;
};
HeaderBusiness businessFromHeader(SyncServerState& state, const HttpRequest& request,
                                  SyncServerState::CodeMatch match);

// Every stored row of the business by table, parents first, each table present, as the text
// of a JSON object: a snapshot is every row of the business, and building it as a JSON value
// first would copy each of them.
std::string snapshotTablesText(const BusinessRecord& business);

}  // namespace handler_support
