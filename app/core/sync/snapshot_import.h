#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "core/sync/sync_json.h"

class DbSession;

// The rows of a snapshot reply, table by table in the reply's order.
struct SnapshotTable {
    QString table;
    std::vector<SyncJson> rows;
};

struct SnapshotImportResult {
    int count = 0;
    QStringList importedBusinesses;
    QStringList touchedTables;
    QStringList log;
};

// The rows of the reply's "tables" that are objects, in order, moved out of the reply (a
// snapshot holds every row of the business); none when "tables" is not an object.
std::optional<std::vector<SnapshotTable>> collectSnapshotTables(SyncJson& reply);

// Writes the snapshot inside the caller's job, in one transaction: rows waiting for upload
// are kept, every written row ends synced, imported businesses get the pairing code and
// online sync, their stock is recomputed from their adjustments and their pull cursor set.
// The rows are written as they are given, and changed on the way.
SnapshotImportResult importSnapshotRows(DbSession& s, std::vector<SnapshotTable>& tables,
                                        const QString& syncCode, int64_t serverCursor,
                                        bool reconcileMissingSyncedRows);
