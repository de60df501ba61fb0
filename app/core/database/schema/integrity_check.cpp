/*
 * Checks a change set against the declared columns of its table and collects every failure before
 * anything is thrown, so one message can name them all, in declaration order.
 */
#include "core/database/schema/integrity_check.h"

std::vector<IntegrityFailure> checkIntegrity(const TableInfo& table, const ColumnValues& columns,
                                             bool inserting) {
    std::vector<IntegrityFailure> failures;
    for (const ColumnInfo& column : table.columns()) {
        if (column.kind == ColumnKind::Money) continue;
        const SqliteValue* value = nullptr;
        for (const auto& [name, v] : columns) {
            if (name == column.sqlName) {
                value = &v;
                break;
            }
        }
        if (value) {
            // A listed NULL fails even when the column has an SQL default, since SQLite applies a
            // default only to a column the insert omits.
            if (isNull(*value) && !column.nullable) {
                failures.push_back({column.fieldName, QStringLiteral("not nullable")});
            }
        } else if (inserting && column.requiredOnInsert()) {
            // Only an insert can miss a column; a partial update leaves an unlisted one unchanged.
            failures.push_back({column.fieldName, QStringLiteral("missing")});
        }
    }
    return failures;
}

void throwIfInvalid(const QString& changeSetText, const std::vector<IntegrityFailure>& failures) {
    if (failures.empty()) return;
    QString message = changeSetText + QStringLiteral(" cannot be written:");
    for (const IntegrityFailure& failure : failures) {
        message += u'\n' + failure.fieldName + QStringLiteral(": ") + failure.reason;
    }
    throw InvalidDataException(message);
}
