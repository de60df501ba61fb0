/*
 * Turns a row's sync state into text, the prefixed form built from the plain one.
 */
#include "core/database/sync_status.h"

QString syncStatusName(SyncStatus status) {
    switch (status) {
        case SyncStatus::pending:
            return QStringLiteral("pending");
        case SyncStatus::synced:
            return QStringLiteral("synced");
        case SyncStatus::failed:
            return QStringLiteral("failed");
    }
    // Reached only by a value outside the enum.
    return QStringLiteral("pending");
}

QString toString(SyncStatus status) {
    return QStringLiteral("SyncStatus.") + syncStatusName(status);
}
