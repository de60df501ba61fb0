#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "core/database/sqlite/sqlite_value.h"

// The columns a change set writes, in member order: (SQL column name, bound value).
// Money is already in minor units, date-times in Unix seconds, booleans 1 or 0, and a
// member set to empty is std::monostate (NULL). Absent members are not listed.
using ColumnValues = std::vector<std::pair<QString, SqliteValue>>;
