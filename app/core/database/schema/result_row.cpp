/*
 * Keeps one result row as a shared list of column names and a list of values that match it
 * position by position. A single row can be refilled for each step of a statement. Lookups return
 * a pointer into the row's own values, so it must not be kept past the next refill or the row's
 * end.
 */
#include "core/database/schema/result_row.h"

#include <cstring>

#include "core/database/sqlite/sqlite_statement.h"
#include "core/errors/app_exception.h"

ResultRow::ResultRow(std::vector<QString> names, std::vector<SqliteValue> values)
    : names_(std::make_shared<const std::vector<QString>>(std::move(names))),
      values_(std::move(values)) {
    if (names_->size() != values_.size()) {
        throw ArgumentError(QStringLiteral("A result row needs one name per value"));
    }
}

ResultRow ResultRow::fromStatement(const SqliteStatement& statement) {
    ResultRow row;
    row.readFrom(statement);
    return row;
}

namespace {
// QString's == in a form the row readers' many lookups can afford: the names of a
// statement and of the schema are short and mostly equal where first tried.
bool sameName(const QString& a, const QString& b) {
    return a.size() == b.size() &&
           (a.constData() == b.constData() ||
            std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(QChar)) == 0);
}
}  // namespace

void ResultRow::readFrom(const SqliteStatement& statement) {
    const auto& names = statement.columnNames();
    // The names are compared by pointer, so rows of one statement skip the copy and its reference
    // counting.
    if (names_ != names) names_ = names;
    const size_t count = names_->size();
    values_.resize(count);
    for (size_t i = 0; i < count; ++i) values_[i] = statement.column(int(i));
}

const std::vector<QString>& ResultRow::names() const {
    static const std::vector<QString> none;
    return names_ ? *names_ : none;
}

const SqliteValue* ResultRow::find(const QString& name, std::size_t hint) const {
    if (!names_) return nullptr;
    const std::vector<QString>& names = *names_;
    // A wrong hint costs one comparison before the full scan, which takes the first match. With a
    // repeated name, a hinted position that matches wins over an earlier one.
    if (hint < names.size() && sameName(names[hint], name)) return &values_[hint];
    for (size_t i = 0; i < names.size(); ++i) {
        if (sameName(names[i], name)) return &values_[i];
    }
    return nullptr;
}
