#pragma once

#include <QFuture>
#include <QString>

// The one server root of every sync, probe, heartbeat, feedback and deletion request. A
// build constant on purpose: there is no setting that could point a device at another
// server. Tests give the engine another root through its options (SyncServiceOptions).
inline constexpr char kSyncServerBaseUrl[] = "https://sync.tallymar.app/api";

// The version the device reports to the server in its health reports.
inline constexpr char kSyncReportedAppVersion[] = "1.0.3+11";

// The build's server root, as the callers outside the engine read it.
QFuture<QString> readSyncServerUrl();
