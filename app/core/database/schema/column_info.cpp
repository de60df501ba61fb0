/*
 * Builds the SQL text of a column from its declaration. definitionSql() joins quoted name, type,
 * nullability, default and constraint in that order and takes the parts from the other functions
 * here.
 */
#include "core/database/schema/column_info.h"

#include "core/database/schema/column_conversions.h"

QString sqlTypeName(ColumnKind kind) {
    switch (kind) {
        case ColumnKind::Text:
            return QStringLiteral("TEXT");
        case ColumnKind::Real:
            return QStringLiteral("REAL");
        case ColumnKind::Integer:
        case ColumnKind::Boolean:
        case ColumnKind::DateTime:
        case ColumnKind::Money:
            return QStringLiteral("INTEGER");
    }
    // Reached only by a value outside the enumerators, which the switch does not catch.
    return QStringLiteral("INTEGER");
}

namespace {

QString quoteIdentifier(const QString& name) { return u'"' + name + u'"'; }

}  // namespace

QString ColumnInfo::sqlDefaultLiteral() const {
    if (const auto* text = std::get_if<QString>(&sqlDefault)) {
        QString escaped = *text;
        // Doubling the quote keeps it inside the literal: it's becomes 'it''s'.
        escaped.replace(u'\'', QStringLiteral("''"));
        return u'\'' + escaped + u'\'';
    }
    if (const auto* integer = std::get_if<int64_t>(&sqlDefault)) return QString::number(*integer);
    if (const auto* real = std::get_if<double>(&sqlDefault)) return doubleText(*real);
    // No default gives empty text; definitionSql() asks hasSqlDefault() first, so no bare DEFAULT
    // is written.
    return {};
}

QString ColumnInfo::constraintClause() const {
    // For a boolean column the CHECK takes the only constraint place, so its `references` text is
    // not written.
    if (kind == ColumnKind::Boolean) {
        return QStringLiteral("CHECK (") + quoteIdentifier(sqlName) + QStringLiteral(" IN (0, 1))");
    }
    return references;
}

QString ColumnInfo::definitionSql() const {
    QString sql = quoteIdentifier(sqlName) + u' ' + sqlTypeName(kind) +
                  (nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL"));
    if (hasSqlDefault()) sql += QStringLiteral(" DEFAULT ") + sqlDefaultLiteral();
    const QString constraint = constraintClause();
    if (!constraint.isEmpty()) sql += u' ' + constraint;
    return sql;
}
