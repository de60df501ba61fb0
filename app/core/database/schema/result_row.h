#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "core/database/sqlite/sqlite_value.h"

class SqliteStatement;

// One result row as a map from result column name to value, the input of the row
// readers. Readers look a column up by its SQL name, or by "prefix.column" for rows
// of joins, so a join selects each table's columns under such aliases:
//   SELECT s."id" AS "s.id", ... , i."id" AS "i.id", ... FROM sales s JOIN sale_items i ...
// Names repeated in one row (an unprefixed join) are ambiguous: give each table a prefix.
class ResultRow {
public:
    ResultRow() = default;
    ResultRow(std::vector<QString> names, std::vector<SqliteValue> values);
    // The row the statement has just stepped onto. The column names are the statement's
    // own, shared by every row read from it.
    static ResultRow fromStatement(const SqliteStatement& statement);
    // Makes this the row the statement has just stepped onto, reusing its storage.
    void readFrom(const SqliteStatement& statement);

    // The value under `name`, or nullptr when the row has no such column. `hint` is the
    // position the column is expected at (its declared index in a SELECT *), tried first.
    const SqliteValue* find(const QString& name, std::size_t hint = 0) const;
    const std::vector<QString>& names() const;
    const std::vector<SqliteValue>& values() const { return values_; }

private:
    std::shared_ptr<const std::vector<QString>> names_;
    std::vector<SqliteValue> values_;
};

// The value under `name`, null when the row has no such column.
inline SqliteValue columnValue(const ResultRow& row, const QString& name) {
    const SqliteValue* value = row.find(name);
    return value ? *value : SqliteValue();
}

// The text under `name`, empty when the row has no such column or it holds no text.
inline QString columnText(const ResultRow& row, const QString& name) {
    const auto* text = std::get_if<QString>(row.find(name));
    return text ? *text : QString();
}
