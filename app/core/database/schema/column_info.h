#pragma once

#include <QString>

#include "core/database/schema/column_kind.h"
#include "core/database/sqlite/sqlite_value.h"

// One declared column of a table: everything the table statement, the row reader and
// the integrity check need to know about it.
struct ColumnInfo {
    QString sqlName{};    // "block_sale_when_out_of_stock"
    QString fieldName{};  // "blockSaleWhenOutOfStock": names row members and integrity reports
    ColumnKind kind = ColumnKind::Text;
    bool nullable = false;
    // The SQL default in its stored form (booleans 1/0, money in minor units);
    // std::monostate when the column has none.
    SqliteValue sqlDefault{};
    // A REFERENCES clause, verbatim; empty when the column references nothing.
    QString references{};
    // The client fills in a new UUID when an insert does not set the column (`id`).
    bool clientDefaultUuid = false;
    // Holds a secret (PIN digest, pairing code, ...): never shown in logs or errors.
    bool secret = false;

    bool hasSqlDefault() const { return !isNull(sqlDefault); }
    // NOT NULL with neither an SQL nor a client default.
    bool requiredOnInsert() const { return !nullable && !hasSqlDefault() && !clientDefaultUuid; }
    // The SQL default as written after DEFAULT ('pending', 1, 0.0); empty when none.
    QString sqlDefaultLiteral() const;
    // The CHECK clause of a boolean column, else the REFERENCES clause, else empty.
    QString constraintClause() const;
    // This column's part of the table statement, also used to add it to a table:
    // "is_active" INTEGER NOT NULL DEFAULT 1 CHECK ("is_active" IN (0, 1))
    QString definitionSql() const;
};
