#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <variant>

// One SQLite value as it crosses the binding: NULL, INTEGER, REAL, TEXT or BLOB.
using SqliteValue = std::variant<std::monostate, int64_t, double, QString, QByteArray>;

inline bool isNull(const SqliteValue& v) { return std::holds_alternative<std::monostate>(v); }
