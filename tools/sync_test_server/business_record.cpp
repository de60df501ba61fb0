/*
 * Stores a business's rows and its change log. Rows sit in insertion-ordered lists, and an index
 * of places by row id saves searching them; reads and upserts both go through storedRow, which
 * repairs the index when it finds it wrong. The log hands out rising cursors and can be cut off
 * from its old end.
 */
#include "business_record.h"

#include <algorithm>

namespace {

Json::object_t* tableRows(Json& rows, const std::string& table) {
    const auto it = rows.find(table);
    if (it == rows.end() || !it->is_object()) return nullptr;
    return it->get_ptr<Json::object_t*>();
}

}  // namespace

Json* BusinessRecord::storedRow(const std::string& table, const std::string& rowId) {
    Json::object_t* stored = tableRows(rows, table);
    if (!stored) return nullptr;
    // An index out of step (a table filled some other way) is rebuilt before it is trusted,
    // so a row is never stored twice.
    auto places = rowPlaces_.find(table);
    // Equal sizes do not prove that the index is right, so the loop below also compares the id
    // found at the place.
    if (places == rowPlaces_.end() || places->second.size() != stored->size()) {
        indexTable(table);
        places = rowPlaces_.find(table);
    }
    // If the index says "a" is at 0 but "b" is there, the first pass rebuilds it and the second
    // looks "a" up again. The iterator stays valid because indexTable refills the same map entry.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto place = places->second.find(rowId);
        if (place == places->second.end()) return nullptr;
        if (place->second < stored->size()) {
            auto& entry = *(stored->begin() + std::ptrdiff_t(place->second));
            if (entry.first == rowId) return &entry.second;
        }
        indexTable(table);
    }
    return nullptr;
}

void BusinessRecord::indexTable(const std::string& table) {
    RowPlaces& places = rowPlaces_[table];
    places.clear();
    const Json::object_t* stored = tableRows(rows, table);
    if (!stored) return;
    size_t place = 0;
    for (const auto& [id, row] : *stored) places.emplace(id, place++);
}

const Json* BusinessRecord::row(const QString& table, const QString& rowId) const {
    // The cast is needed because a lookup may rebuild the index; the rows themselves stay
    // unchanged.
    return const_cast<BusinessRecord*>(this)->storedRow(table.toStdString(), rowId.toStdString());
}

void BusinessRecord::upsertRow(const QString& table, const QString& rowId, const Json& payload) {
    const std::string tableName = table.toStdString();
    const std::string id = rowId.toStdString();
    Json* stored = storedRow(tableName, id);
    if (!stored) {
        Json& tableJson = rows[tableName];
        if (!tableJson.is_object()) tableJson = Json::object();
        Json::object_t& list = *tableJson.get_ptr<Json::object_t*>();
        // A payload that is not an object still creates the row, without columns.
        list.emplace_back(id, payload.is_object() ? payload : Json::object());
        rowPlaces_[tableName][id] = list.size() - 1;
        return;
    }
    if (!stored->is_object()) *stored = Json::object();
    // Columns missing from the payload keep their values: {a:1, b:2} with {b:3} becomes {a:1,
    // b:3}.
    for (const auto& [key, value] : payload.items()) (*stored)[key] = value;
}

void BusinessRecord::eraseRow(const QString& table, const QString& rowId) {
    const std::string tableName = table.toStdString();
    Json::object_t* stored = tableRows(rows, tableName);
    if (!stored || stored->erase(rowId.toStdString()) == 0) return;
    // Every later row moved up one place.
    indexTable(tableName);
}

int64_t BusinessRecord::appendChange(ChangeEntry change) {
    change.cursor = ++lastCursor;
    log.push_back(std::move(change));
    return lastCursor;
}

void BusinessRecord::dropHistoryThrough(int64_t cursor) {
    // Capped so that later changes are not counted as dropped: with lastCursor 5, a call with 9
    // drops through 5 and the next change gets 6.
    cursor = std::min(cursor, lastCursor);
    if (cursor <= retainedThrough) return;
    retainedThrough = cursor;
    std::erase_if(log, [cursor](const ChangeEntry& e) { return e.cursor <= cursor; });
}
