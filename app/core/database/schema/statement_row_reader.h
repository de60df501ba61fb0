#pragma once

#include <QString>
#include <array>
#include <memory>
#include <tuple>
#include <vector>

#include "core/database/schema/row_support.h"
#include "core/database/sqlite/sqlite_statement.h"

// Reads rows of one table straight from the statement that steps over them, as readRow does
// from a ResultRow: where each column stands in the result is looked up by name once per
// statement (again when SQLite prepares it anew), not once per row and column, and no row
// of values is made in between.
template <typename Row>
class StatementRowReader {
public:
    Row read(const SqliteStatement& statement) {
        const std::shared_ptr<const std::vector<QString>>& names = statement.columnNames();
        if (names != names_) resolve(names);
        const TableInfo& table = Row::table();
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return Row{
                readAt<std::tuple_element_t<I, typename Row::Members>>(statement, table, I)...};
        }
        (std::make_index_sequence<kColumns>{});
    }

private:
    static constexpr std::size_t kColumns = std::tuple_size_v<typename Row::Members>;

    // The first result column of each name, as ResultRow::find takes it.
    void resolve(const std::shared_ptr<const std::vector<QString>>& names) {
        names_ = names;
        const TableInfo& table = Row::table();
        for (std::size_t i = 0; i < kColumns; ++i) {
            const QString& name = table.columns()[i].sqlName;
            positions_[i] = -1;
            if (i < names->size() && (*names)[i] == name) {
                positions_[i] = int(i);
                continue;
            }
            for (std::size_t at = 0; at < names->size(); ++at) {
                if ((*names)[at] == name) {
                    positions_[i] = int(at);
                    break;
                }
            }
        }
    }

    template <typename T>
    T readAt(const SqliteStatement& statement, const TableInfo& table, std::size_t index) const {
        const int at = positions_[index];
        const ColumnInfo& column = table.columns()[index];
        if (at < 0) return schema_detail::readMemberValue<T>(nullptr, table, column);
        const SqliteValue stored = statement.column(at);
        return schema_detail::readMemberValue<T>(&stored, table, column);
    }

    std::shared_ptr<const std::vector<QString>> names_;
    std::array<int, kColumns> positions_{};
};
