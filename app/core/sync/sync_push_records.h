#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "core/database/pending_sync_row.h"
#include "core/sync/sync_json.h"

// Row ids by table, tables and ids in first-seen order.
class SyncIdGroups {
public:
    SyncIdGroups() = default;
    // Groups whose ids are distinct within each table already, taken as they are.
    explicit SyncIdGroups(std::vector<std::pair<QString, QStringList>> entries)
        : entries_(std::move(entries)) {}
    void add(const QString& table, const QString& id);
    bool contains(const QString& table, const QString& id) const;
    bool isEmpty() const { return entries_.empty(); }
    const std::vector<std::pair<QString, QStringList>>& entries() const { return entries_; }
    // These groups without the ids of `other`; tables left empty are dropped.
    SyncIdGroups without(const SyncIdGroups& other) const;
    // "{products: 2, sales: 1}".
    QString countsText() const;

private:
    std::vector<std::pair<QString, QStringList>> entries_;
    // The ids of each entry again, in step with entries_: a batch adds 150 ids, and looking
    // each up in its list would cost the square of them.
    std::vector<QSet<QString>> members_;
};

// Per (table, id) the last row given, at the place of the first.
std::vector<PendingSyncRow> collapsePendingRows(const std::vector<PendingSyncRow>& rows);
// Parents before the rows that name them: the business and its devices; the rows that name
// only the business; products and sales; sale lines, payment lines, stock adjustments and
// expenses; tombstones last. Table name order within a level, code unit by code unit; rows
// of one table keep their order.
int pushLevel(const QString& table);
std::vector<PendingSyncRow> sortedForPush(std::vector<PendingSyncRow> rows);
// The synchronised tables and sync_tombstones in the order sortedForPush puts their rows.
QStringList pushTableOrder();
// The row's columns as a JSON object, in their order.
SyncJson pendingRowPayload(const PendingSyncRow& row);
// "delete" for a tombstone and for a soft-deleted payment method or expense.
QString deriveSyncOperation(const QString& table, const ColumnValues& payload);
// The business row as the seed push sends it: no sync status, the pairing code in the
// form the pass uses, the app type, and the logo only when it is a server asset marker.
SyncJson seedBusinessPayload(const PendingSyncRow& business, const QString& syncCode,
                             const QString& appType);
SyncJson changeRecord(const QString& table, const QString& rowId, const QString& op,
                      SyncJson payload);
