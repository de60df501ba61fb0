/*
 * Declares the handlers that scriptRoutes() pairs with a script name and an HTTP method. All share
 * one signature, because the table stores them as ScriptHandler pointers; changing one alone stops
 * the table compiling. The request is read-only, and lasting effects go through the
 * SyncServerState reference.
 */
#pragma once

#include "http_exchange.h"
#include "server_state.h"

// One function per script. Each reads the request and answers; none touches a socket.
namespace script_handlers {

// A handler declared here is found by routeForPath() only once scriptRoutes() has an entry for it.
HttpReply syncPush(SyncServerState& state, const HttpRequest& request);
HttpReply syncPull(SyncServerState& state, const HttpRequest& request);
HttpReply exportBusiness(SyncServerState& state, const HttpRequest& request);
HttpReply recoverBusiness(SyncServerState& state, const HttpRequest& request);
HttpReply syncPolicyStatus(SyncServerState& state, const HttpRequest& request);
HttpReply setSyncPolicy(SyncServerState& state, const HttpRequest& request);
HttpReply claimDevice(SyncServerState& state, const HttpRequest& request);
HttpReply uploadAsset(SyncServerState& state, const HttpRequest& request);
HttpReply downloadAsset(SyncServerState& state, const HttpRequest& request);
HttpReply syncSocketToken(SyncServerState& state, const HttpRequest& request);
HttpReply syncHealthReport(SyncServerState& state, const HttpRequest& request);
HttpReply usageHeartbeat(SyncServerState& state, const HttpRequest& request);
HttpReply submitFeedback(SyncServerState& state, const HttpRequest& request);
HttpReply accountDelete(SyncServerState& state, const HttpRequest& request);
HttpReply storeConfig(SyncServerState& state, const HttpRequest& request);

}  // namespace script_handlers
