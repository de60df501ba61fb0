#pragma once

#include <QString>

// Where a row stands with the cloud: changed here and not yet accepted (pending), accepted
// by the server in this version (synced), or refused (failed, pushed again like pending).
// Only the cloud sync sets synced or failed.
enum class SyncStatus { pending, synced, failed };

// The stored name: "pending", "synced" or "failed".
QString syncStatusName(SyncStatus status);
// "SyncStatus." followed by the name.
QString toString(SyncStatus status);
