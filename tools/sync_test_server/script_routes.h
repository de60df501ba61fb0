#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "http_exchange.h"
#include "server_state.h"

using ScriptHandler = HttpReply (*)(SyncServerState&, const HttpRequest&);

struct ScriptRoute {
    const char* script;
    const char* method;
    ScriptHandler handler;
};

// The realtime socket's path, below the same prefix as the scripts.
inline constexpr char kSocketScript[] = "sync/socket";

const std::vector<ScriptRoute>& scriptRoutes();
// The route whose script the path ends with, whatever comes before it ("/api/sync_pull.php",
// "/sync_pull.php"); nullptr for none.
const ScriptRoute* routeForPath(const QString& path);
// True when the path names the realtime socket under any prefix.
bool isSocketPath(const QString& path);
