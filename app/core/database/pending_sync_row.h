#pragma once

#include <QSet>
#include <QString>
#include <optional>

#include "core/database/schema/column_values.h"

// One local row waiting to be pushed: its table (sync_tombstones for a deletion), its id,
// and every selected column under its SQL name in selection order. Money columns hold
// major units as doubles (1250 stored is 12.5); everything else is as SQLite stored it
// (booleans 0/1, date-times in whole seconds, a tombstone's deleted_at in milliseconds,
// NULL as std::monostate).
struct PendingSyncRow {
    QString table;
    QString id;
    ColumnValues values;
    // The synchronised columns changed on this device since the row was last synced; none
    // when the whole row is this device's (a new row, a tree marked pending). An empty set:
    // nothing of it needs sending (a stock move changes no pushed column).
    std::optional<QSet<QString>> changedColumns;

    // The value of a column, or nullptr when it was not selected.
    const SqliteValue* value(const QString& column) const {
        for (const auto& [name, v] : values) {
            if (name == column) return &v;
        }
        return nullptr;
    }
};

// How many rows of a business wait, by status: those that were never sent or changed since,
// and those the server refused.
struct PendingSyncCounts {
    int64_t pending = 0;
    int64_t failed = 0;
};
