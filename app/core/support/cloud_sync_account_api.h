#pragma once

#include <QFuture>
#include <QString>

#include "core/sync/sync_http.h"

// The URL of a server script: with a server root the script follows one "/"; with the URL of
// a script (ending in ".php") the script replaces its last path segment and the query goes.
QString cloudSyncApiEndpoint(const QString& base, const QString& script);

// The server side of deleting an account.
class CloudSyncAccountApi {
public:
    explicit CloudSyncAccountApi(SyncTimeouts timeouts = {}) : timeouts_(timeouts) {}

    // Asks "account_delete.php" to delete the business. True when the server confirmed it,
    // false for an answer without "ok" true. Fails with "account_delete <status> <url>" for a
    // status outside 200 to 299, on a connection failure or time-out, and on an answer that is
    // not JSON.
    QFuture<bool> deleteAccount(const QString& businessId, const QString& serverBaseUrl,
                                const QString& syncCode, const QString& appType = QString());

private:
    SyncTimeouts timeouts_;
};
