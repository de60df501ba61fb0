#pragma once

#include <QString>
#include <vector>

#include "core/database/schema/column_values.h"
#include "core/database/schema/invalid_data_exception.h"
#include "core/database/schema/table_info.h"

// The test a change set passes before it is written. Inserts and whole-row
// replacements run it with `inserting` set; partial updates and the update part of an
// upsert without. Money columns are left to SQLite: a missing amount reaches SQLite,
// which refuses it with its NOT NULL constraint.
struct IntegrityFailure {
    QString fieldName;  // `createdAt`, not `created_at`
    QString reason;     // "missing" or "not nullable"

    bool operator==(const IntegrityFailure&) const = default;
};

std::vector<IntegrityFailure> checkIntegrity(const TableInfo& table, const ColumnValues& columns,
                                             bool inserting);

// Throws InvalidDataException when `failures` is not empty. The message holds the
// change set's text form (secrets already masked by the caller) and one line per
// failed field with its reason.
void throwIfInvalid(const QString& changeSetText, const std::vector<IntegrityFailure>& failures);

// Refuses a change set that may not be written, before any statement is built:
//   validateIntegrity(ProductsCompanion::insert(...), /*inserting=*/true);
// Secret members (PIN salt and digest, pairing and recovery codes) show as *** in the
// message. toColumns() itself refuses non-finite money first.
template <typename Companion>
void validateIntegrity(const Companion& changeSet, bool inserting = false) {
    const auto failures = checkIntegrity(Companion::table(), changeSet.toColumns(), inserting);
    if (!failures.empty()) throwIfInvalid(changeSet.toRedactedString(), failures);
}
