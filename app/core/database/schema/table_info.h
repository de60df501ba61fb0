#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "core/database/schema/column_info.h"

// One declared table, held as data: its SQL name, its columns in declared order, its
// primary key and its table constraints. The table statement, the row readers and the
// integrity check are all derived from it, so the schema is written down once.
class TableInfo {
public:
    TableInfo(QString sqlName, QStringList primaryKey, QStringList tableConstraints,
              std::vector<ColumnInfo> columns);

    const QString& sqlName() const { return sqlName_; }
    // The columns in declared order; statements, readers and checks follow this order.
    const std::vector<ColumnInfo>& columns() const { return columns_; }
    const QStringList& primaryKey() const { return primaryKey_; }
    // UNIQUE(...) texts, in declared order; empty for most tables.
    const QStringList& tableConstraints() const { return tableConstraints_; }

    const ColumnInfo* column(const QString& sqlName) const;
    const ColumnInfo* columnByField(const QString& fieldName) const;
    int columnIndex(const QString& sqlName) const;  // -1 when absent

    // The alias if one is given, else the table name; qualifies column references.
    QString aliasName(const QString& alias = {}) const;
    // "alias"."column" (or "table"."column" without alias), for typed queries.
    QString qualifiedColumn(const QString& sqlName, const QString& alias = {}) const;

    // CREATE TABLE IF NOT EXISTS "name" (<columns>, PRIMARY KEY (...)<, constraints>);
    QString createTableStatement() const;

private:
    QString sqlName_;
    QStringList primaryKey_;
    QStringList tableConstraints_;
    std::vector<ColumnInfo> columns_;
};
