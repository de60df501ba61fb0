#pragma once

#include <QString>

// The six kinds a column can have. The kind fixes the SQL type in the table statement
// and how a value is written and read (see column_conversions.h).
enum class ColumnKind {
    Text,      // TEXT, held as text
    Integer,   // INTEGER, a 64-bit signed integer
    Real,      // REAL, a double
    Boolean,   // INTEGER 1 or 0, read as true for anything but 0
    DateTime,  // INTEGER whole seconds since the Unix epoch, read as a local date-time
    Money,     // INTEGER minor units, read as a double in major units
};

// The SQL type name written in the table statement.
QString sqlTypeName(ColumnKind kind);
