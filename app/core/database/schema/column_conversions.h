#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

#include "core/database/schema/column_info.h"
#include "core/database/sqlite/sqlite_value.h"

// The conversions at the database boundary, one per column kind. Writing turns a
// member value into its stored form; reading turns a stored value back. Readers throw
// StateError naming the table and column when the stored value cannot be read as the
// column's kind.

// Date-times: whole Unix seconds. The instant in whole milliseconds is divided by
// 1000 with the fraction dropped toward zero (half a second before the epoch is 0).
// An invalid QDateTime has no instant and is refused with ArgumentError.
int64_t dateTimeToSeconds(const QDateTime& value);
QDateTime dateTimeFromSeconds(int64_t seconds);

QString readTextValue(const SqliteValue& stored, const QString& table, const QString& column);
int64_t readIntegerValue(const SqliteValue& stored, const QString& table, const QString& column);
double readRealValue(const SqliteValue& stored, const QString& table, const QString& column);
bool readBooleanValue(const SqliteValue& stored, const QString& table, const QString& column);
QDateTime readDateTimeValue(const SqliteValue& stored, const QString& table, const QString& column);
// Stored minor units / 100. A REAL found in the column is first cut toward zero to
// whole minor units (1999.7 reads as 19.99).
double readMoneyValue(const SqliteValue& stored, const QString& table, const QString& column);

// Texts of values as the text forms of rows and change sets show them.
// Doubles: the shortest text that reads back as the same double, with at least one
// digit after the point (19.99, 10.0, 0.0); exponent forms stay as they are (1e+21).
QString doubleText(double value);
// 2024-05-01 14:03:09.000 in the date-time's own time; "Z" ends a UTC date-time.
QString dateTimeText(const QDateTime& value);

// Date-times are equal when they denote the same instant and both are UTC or both
// are not. The hash agrees with that.
bool sameDateTime(const QDateTime& a, const QDateTime& b);
size_t dateTimeHash(const QDateTime& value, size_t seed);
// Doubles compare numerically; 0.0 and -0.0 hash alike.
size_t doubleHash(double value, size_t seed);
