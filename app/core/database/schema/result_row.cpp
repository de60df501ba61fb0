#include "core/database/schema/result_row.h"

#include "core/database/sqlite/sqlite_statement.h"
#include "core/errors/app_exception.h"

ResultRow::ResultRow(std::vector<QString> names, std::vector<SqliteValue> values)
    : names_(std::move(names)), values_(std::move(values)) {
    if (names_.size() != values_.size()) {
        throw ArgumentError(QStringLiteral("A result row needs one name per value"));
    }
}

ResultRow ResultRow::fromStatement(const SqliteStatement& statement) {
    const int count = statement.columnCount();
    std::vector<QString> names;
    std::vector<SqliteValue> values;
    names.reserve(size_t(count));
    values.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        names.push_back(statement.columnName(i));
        values.push_back(statement.column(i));
    }
    return ResultRow(std::move(names), std::move(values));
}

const SqliteValue* ResultRow::find(const QString& name, std::size_t hint) const {
    if (hint < names_.size() && names_[hint] == name) return &values_[hint];
    for (size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name) return &values_[i];
    }
    return nullptr;
}
