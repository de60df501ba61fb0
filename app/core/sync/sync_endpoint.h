#pragma once

#include <QString>

// The URL of a server script. With the server root ("https://host/api" or ".../api/") the
// script is appended after one "/" and may carry a query ("sync_pull.php?after_cursor=0").
// With the URL of a script (ending in ".php") the script replaces its last path segment
// and the query is dropped: the upload URL derived from the push URL.
QString buildSyncEndpoint(const QString& base, const QString& script);
