/*
 * Answers lookups in a declared table and builds SQL text from it. Lookups scan the columns in
 * order and compare names exactly, case included, although SQLite itself ignores ASCII case in
 * names. Names go between double quotes as they stand, so they must not contain a double quote.
 */
#include "core/database/schema/table_info.h"

TableInfo::TableInfo(QString sqlName, QStringList primaryKey, QStringList tableConstraints,
                     std::vector<ColumnInfo> columns)
    : sqlName_(std::move(sqlName)),
      primaryKey_(std::move(primaryKey)),
      tableConstraints_(std::move(tableConstraints)),
      columns_(std::move(columns)) {}

const ColumnInfo* TableInfo::column(const QString& sqlName) const {
    const int index = columnIndex(sqlName);
    // The pointer leads into this table's own columns, so it lives no longer than the TableInfo.
    return index < 0 ? nullptr : &columns_[size_t(index)];
}

const ColumnInfo* TableInfo::columnByField(const QString& fieldName) const {
    for (const ColumnInfo& c : columns_) {
        if (c.fieldName == fieldName) return &c;
    }
    return nullptr;
}

int TableInfo::columnIndex(const QString& sqlName) const {
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].sqlName == sqlName) return int(i);
    }
    return -1;
}

QString TableInfo::aliasName(const QString& alias) const {
    return alias.isEmpty() ? sqlName_ : alias;
}

QString TableInfo::qualifiedColumn(const QString& sqlName, const QString& alias) const {
    return u'"' + aliasName(alias) + QStringLiteral("\".\"") + sqlName + u'"';
}

QString TableInfo::createTableStatement() const {
    QString sql =
        QStringLiteral("CREATE TABLE IF NOT EXISTS \"") + sqlName_ + QStringLiteral("\" (");
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (i > 0) sql += QStringLiteral(", ");
        sql += columns_[i].definitionSql();
    }
    // The comma is written without a check, so a table needs at least one column, and at least one
    // key column, for SQLite to accept the statement.
    sql += QStringLiteral(", PRIMARY KEY (");
    for (qsizetype i = 0; i < primaryKey_.size(); ++i) {
        if (i > 0) sql += QStringLiteral(", ");
        sql += u'"' + primaryKey_[i] + u'"';
    }
    sql += u')';
    // Each constraint brings its own comma, so an empty list adds nothing.
    for (const QString& constraint : tableConstraints_) sql += QStringLiteral(", ") + constraint;
    sql += QStringLiteral(");");
    return sql;
}
