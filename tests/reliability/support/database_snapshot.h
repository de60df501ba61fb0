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

// Table name -> its rows, for every table of the file (sqlite's own excepted), with the
// rows that `keep` says may change left out.
inline std::map<QString, QStringList> snapshot(DbSession& s, const QString& changeable) {
    std::map<QString, QStringList> tables;
    const QStringList names = rowsOf(
        s, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                          "'sqlite_%' ORDER BY name"));
    for (QString name : names) {
        name = name.mid(1, name.size() - 2);  // the quotes of valueText
        const bool hasBusiness =
            s.selectInt(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?) WHERE name = "
                                       "'business_id'"),
                        {name}) > 0;
        QString sql = QStringLiteral("SELECT * FROM \"%1\"").arg(name);
        if (hasBusiness && !changeable.isEmpty())
            sql += QStringLiteral(" WHERE NOT (%1)").arg(changeable.arg(name));
        tables[name] = rowsOf(s, sql + QStringLiteral(" ORDER BY rowid"));
    }
    return tables;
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
