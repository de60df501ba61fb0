/*
 * Converts between stored SQLite values and member values, and renders, compares and hashes
 * doubles and date-times. Each reader tests which type the stored value holds, and whatever it
 * does not accept, NULL included, ends in unreadable(), which throws. Date-times and money go
 * through readIntegerValue() first, so a REAL in such a column gets the same truncation and range
 * check as in an integer column.
 */
#include "core/database/schema/column_conversions.h"

#include <QHashFunctions>
#include <charconv>
#include <cmath>

#include "core/database/schema/local_date_times.h"
#include "core/errors/app_exception.h"
#include "core/utils/money_minor_units.h"

namespace {

[[noreturn]] void unreadable(const QString& table, const QString& column, const char* expected) {
    throw StateError(QStringLiteral("Column %1.%2 does not hold %3")
                         .arg(table, column, QLatin1String(expected)));
}

// SQLite truncates a REAL toward zero when it reads it as an integer; do the same, but
// refuse values that have no integer counterpart instead of inventing one.
int64_t truncatedInteger(double value, const QString& table, const QString& column) {
    // 2^63 is exact as a double but one more than the largest int64_t, so it is refused with >=,
    // while -2^63 still fits and is let through. Without this test the cast below would be
    // undefined for NaN, infinities and values out of range.
    if (!std::isfinite(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0) {
        unreadable(table, column, "an integer");
    }
    return int64_t(std::trunc(value));
}

}  // namespace

int64_t dateTimeToSeconds(const QDateTime& value) {
    if (!value.isValid()) throw ArgumentError(QStringLiteral("Invalid date-time"));
    // Integer division cuts toward zero: 1999 ms gives 1 and -1500 ms gives -1.
    return value.toMSecsSinceEpoch() / 1000;
}

QDateTime dateTimeFromSeconds(int64_t seconds) { return local_date_times::fromSeconds(seconds); }

QString readTextValue(const SqliteValue& stored, const QString& table, const QString& column) {
    if (const auto* text = std::get_if<QString>(&stored)) return *text;
    unreadable(table, column, "text");
}

int64_t readIntegerValue(const SqliteValue& stored, const QString& table, const QString& column) {
    if (const auto* integer = std::get_if<int64_t>(&stored)) return *integer;
    if (const auto* real = std::get_if<double>(&stored))
        return truncatedInteger(*real, table, column);
    unreadable(table, column, "an integer");
}

double readRealValue(const SqliteValue& stored, const QString& table, const QString& column) {
    if (const auto* real = std::get_if<double>(&stored)) return *real;
    if (const auto* integer = std::get_if<int64_t>(&stored)) return double(*integer);
    unreadable(table, column, "a number");
}

bool readBooleanValue(const SqliteValue& stored, const QString& table, const QString& column) {
    if (const auto* integer = std::get_if<int64_t>(&stored)) return *integer != 0;
    // Compared without truncation, so 0.5 reads as true although as an integer it would be 0.
    if (const auto* real = std::get_if<double>(&stored)) return *real != 0.0;
    unreadable(table, column, "a boolean");
}

QDateTime readDateTimeValue(const SqliteValue& stored, const QString& table,
                            const QString& column) {
    return dateTimeFromSeconds(readIntegerValue(stored, table, column));
}

double readMoneyValue(const SqliteValue& stored, const QString& table, const QString& column) {
    return MoneyMinorUnitsConverter::fromSql(readIntegerValue(stored, table, column));
}

QString doubleText(double value) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    char buffer[64];
    // to_chars writes no terminating zero, so the length comes from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    // 10 has neither a point nor an exponent and becomes 10.0; 1e+21 stays as it is. NaN and the
    // infinities have already returned and get no suffix.
    if (!text.contains(u'.') && !text.contains(u'e')) text += QStringLiteral(".0");
    return text;
}

QString dateTimeText(const QDateTime& value) {
    if (!value.isValid()) return QStringLiteral("null");
    QString text = value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (value.timeSpec() == Qt::UTC) text += u'Z';
    return text;
}

bool sameDateTime(const QDateTime& a, const QDateTime& b) {
    // Two invalid date-times are equal; an invalid one never equals a valid one.
    if (!a.isValid() || !b.isValid()) return a.isValid() == b.isValid();
    return a.toMSecsSinceEpoch() == b.toMSecsSinceEpoch() &&
           (a.timeSpec() == Qt::UTC) == (b.timeSpec() == Qt::UTC);
}

size_t dateTimeHash(const QDateTime& value, size_t seed) {
    // One fixed value for invalid date-times, because sameDateTime() treats them as equal.
    if (!value.isValid()) return qHash(-1, seed);
    return qHashMulti(seed, value.toMSecsSinceEpoch(), value.timeSpec() == Qt::UTC);
}

// -0.0 == 0.0 holds, so both are hashed as positive zero.
size_t doubleHash(double value, size_t seed) { return qHash(value == 0.0 ? 0.0 : value, seed); }
