#pragma once

#include <QDir>
#include <QDirIterator>
#include <QString>
#include <QStringList>
#include <map>
#include <variant>

#include "core/database/db_session.h"
#include "core/database/schema/result_row.h"

// Text forms of rows, for "nothing else changed" checks across hostile input.
namespace reliability {

inline QString valueText(const SqliteValue& v) {
    if (const auto* i = std::get_if<int64_t>(&v)) return QString::number(*i);
    if (const auto* d = std::get_if<double>(&v)) return QString::number(*d, 'g', 17);
    if (const auto* t = std::get_if<QString>(&v)) return QLatin1Char('\'') + *t + QLatin1Char('\'');
    if (const auto* b = std::get_if<QByteArray>(&v)) return QString::fromLatin1(b->toHex());
    return QStringLiteral("NULL");
}

// Every row the query returns, one text per row, in the query's order.
inline QStringList rowsOf(DbSession& s, const QString& sql,
                          const std::vector<SqliteValue>& args = {}) {
    QStringList out;
    s.forEachRow(sql, args, [&out](const ResultRow& row) {
        QStringList cells;
        for (const SqliteValue& v : row.values()) cells << valueText(v);
        out << cells.join(QLatin1Char('|'));
    });
    return out;
}

// What a snapshot leaves out: rows that may change (a condition with %1 for the table, for
// tables with a business_id column), columns that bookkeeping may change ("sync_status" or
// "table.column"), and whole tables.
struct SnapshotScope {
    QString changeable;
    QStringList ignoredColumns;
    QStringList ignoredTables;
    // Conditions of their own for tables without a business_id (sale lines, the businesses).
    std::map<QString, QString> changeableIn = {};
};

// The order of a table's rows: their rowid, or the primary key of a table without one.
inline QString rowOrder(DbSession& s, const QString& table) {
    const QStringList key = rowsOf(
        s,
        QStringLiteral("SELECT group_concat('\"' || p.name || '\"', ',') FROM sqlite_master m, "
                       "(SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk) p WHERE "
                       "m.type = 'table' AND m.name = ? AND m.sql LIKE '%WITHOUT ROWID%'"),
        {table, table});
    if (key.isEmpty() || key.first() == QLatin1String("NULL")) return QStringLiteral("rowid");
    return key.first().mid(1, key.first().size() - 2);  // the quotes of valueText
}

// Table name -> its rows, for every table of the file (sqlite's own excepted).
inline std::map<QString, QStringList> snapshot(DbSession& s, const SnapshotScope& scope) {
    std::map<QString, QStringList> tables;
    const QStringList names = rowsOf(
        s, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                          "'sqlite_%' ORDER BY name"));
    for (QString name : names) {
        name = name.mid(1, name.size() - 2);  // the quotes of valueText
        if (scope.ignoredTables.contains(name)) continue;
        QStringList columns;
        bool hasBusiness = false;
        for (QString column :
             rowsOf(s, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {name})) {
            column = column.mid(1, column.size() - 2);
            hasBusiness = hasBusiness || column == QLatin1String("business_id");
            if (scope.ignoredColumns.contains(column) ||
                scope.ignoredColumns.contains(name + QLatin1Char('.') + column))
                continue;
            columns << QLatin1Char('"') + column + QLatin1Char('"');
        }
        QString sql = QStringLiteral("SELECT %1 FROM \"%2\"").arg(columns.join(','), name);
        const auto own = scope.changeableIn.find(name);
        if (own != scope.changeableIn.end())
            sql += QStringLiteral(" WHERE NOT (%1)").arg(own->second);
        else if (hasBusiness && !scope.changeable.isEmpty())
            sql += QStringLiteral(" WHERE NOT (%1)").arg(scope.changeable.arg(name));
        tables[name] = rowsOf(s, sql + QStringLiteral(" ORDER BY ") + rowOrder(s, name));
    }
    return tables;
}

// The rows that one snapshot has and the other lacks, table by table ("-" gone, "+" new).
inline QStringList differences(const std::map<QString, QStringList>& before,
                               const std::map<QString, QStringList>& after) {
    QStringList out;
    auto rowsIn = [](const std::map<QString, QStringList>& tables, const QString& name) {
        const auto it = tables.find(name);
        return it == tables.end() ? QStringList() : it->second;
    };
    QStringList names;
    for (const auto& [name, rows] : before) names << name;
    for (const auto& [name, rows] : after)
        if (!names.contains(name)) names << name;
    for (const QString& name : names) {
        const QStringList was = rowsIn(before, name);
        const QStringList is = rowsIn(after, name);
        for (const QString& row : was)
            if (!is.contains(row)) out << name + QStringLiteral(" - ") + row.left(300);
        for (const QString& row : is)
            if (!was.contains(row)) out << name + QStringLiteral(" + ") + row.left(300);
    }
    return out;
}

// Every file below the folder, as paths relative to it.
inline QStringList filesBelow(const QString& root) {
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) out << base.relativeFilePath(it.next());
    out.sort();
    return out;
}

}  // namespace reliability
