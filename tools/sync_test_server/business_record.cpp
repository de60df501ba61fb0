#include "business_record.h"

#include <algorithm>

const Json* BusinessRecord::row(const QString& table, const QString& rowId) const {
    const auto tableIt = rows.find(table.toStdString());
    if (tableIt == rows.end()) return nullptr;
    const auto rowIt = tableIt->find(rowId.toStdString());
    return rowIt == tableIt->end() ? nullptr : &*rowIt;
}

void BusinessRecord::upsertRow(const QString& table, const QString& rowId, const Json& payload) {
    Json& stored = rows[table.toStdString()][rowId.toStdString()];
    if (!stored.is_object()) stored = Json::object();
    for (const auto& [key, value] : payload.items()) stored[key] = value;
}

void BusinessRecord::eraseRow(const QString& table, const QString& rowId) {
    const auto tableIt = rows.find(table.toStdString());
    if (tableIt != rows.end()) tableIt->erase(rowId.toStdString());
}

int64_t BusinessRecord::appendChange(ChangeEntry change) {
    change.cursor = ++lastCursor;
    log.push_back(std::move(change));
    return lastCursor;
}

void BusinessRecord::dropHistoryThrough(int64_t cursor) {
    cursor = std::min(cursor, lastCursor);
    if (cursor <= retainedThrough) return;
    retainedThrough = cursor;
    std::erase_if(log, [cursor](const ChangeEntry& e) { return e.cursor <= cursor; });
}
