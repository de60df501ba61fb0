/*
 * Holds the non-template helpers behind the row and change-set templates: the column for a member
 * index, money comparison and hashing, and the binding of date-times, which refuses an invalid
 * one.
 */
#include "core/database/schema/row_support.h"

#include <cmath>

namespace schema_detail {

const ColumnInfo& memberColumn(const TableInfo& table, std::size_t index) {
    static const ColumnInfo rowid{.sqlName = QStringLiteral("rowid"),
                                  .fieldName = QStringLiteral("rowid"),
                                  .kind = ColumnKind::Integer};
    return index < table.columns().size() ? table.columns()[index] : rowid;
}

namespace {

// Amounts without minor units (NaN, infinities, beyond 64 bits) compare as numbers.
bool hasMinorUnits(double v) { return std::isfinite(v) && std::fabs(v) < 9.2e16; }

}  // namespace

bool moneyEquals(double a, double b) {
    // One amount without minor units is enough to fall back to plain ==, so NaN equals nothing,
    // not even itself.
    if (!hasMinorUnits(a) || !hasMinorUnits(b)) return a == b;
    return toMinorUnits(a) == toMinorUnits(b);
}

size_t moneyHash(double v, size_t seed) {
    // Must split on the same test as moneyEquals, or equal amounts could hash differently.
    if (!hasMinorUnits(v)) return doubleHash(v, seed);
    return qHash(qint64(toMinorUnits(v)), seed);
}

SqliteValue memberToSql(const ColumnInfo& column, const QDateTime& v) {
    if (!v.isValid()) {
        throw ArgumentError(QStringLiteral("Invalid date-time for %1").arg(column.fieldName));
    }
    return dateTimeToSeconds(v);
}

}  // namespace schema_detail
