/*
 * Finds the handler for a request path by comparing the path's end with a fixed table, and
 * recognises the realtime socket's path by the same rule. The HTTP method is not compared here; it
 * travels in the returned route.
 */
#include "script_routes.h"

#include "script_handlers.h"

namespace {

// The slash before the script keeps longer names apart: "/api/sync_pull.php" matches
// "sync_pull.php", but "/old_sync_pull.php" does not.
bool pathNamesScript(const QString& path, const QLatin1String script) {
    if (path == QLatin1Char('/') + script || path == script) return true;
    return path.endsWith(QLatin1Char('/') + script);
}

}  // namespace

const std::vector<ScriptRoute>& scriptRoutes() {
    using namespace script_handlers;
    static const std::vector<ScriptRoute> routes = {
        {"sync_push.php", "POST", &syncPush},
        {"sync_pull.php", "GET", &syncPull},
        {"sync_health_report.php", "POST", &syncHealthReport},
        {"export_business.php", "GET", &exportBusiness},
        {"recover_business.php", "POST", &recoverBusiness},
        {"claim_device.php", "POST", &claimDevice},
        {"sync_policy_status.php", "GET", &syncPolicyStatus},
        {"set_sync_policy.php", "POST", &setSyncPolicy},
        {"upload_asset.php", "POST", &uploadAsset},
        {"download_asset.php", "GET", &downloadAsset},
        {"sync_socket_token.php", "POST", &syncSocketToken},
        {"usage_heartbeat.php", "POST", &usageHeartbeat},
        {"submit_feedback.php", "POST", &submitFeedback},
        {"account_delete.php", "POST", &accountDelete},
        {"store_config.php", "GET", &storeConfig},
    };
    return routes;
}

const ScriptRoute* routeForPath(const QString& path) {
    for (const ScriptRoute& route : scriptRoutes()) {
        // The pointer stays valid after return because the table is a static that is never
        // modified.
        if (pathNamesScript(path, QLatin1String(route.script))) return &route;
    }
    return nullptr;
}

bool isSocketPath(const QString& path) {
    return pathNamesScript(path, QLatin1String(kSocketScript));
}
