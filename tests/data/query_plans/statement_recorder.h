#pragma once

#include <sqlite3.h>

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <map>

#include "core/database/db_session.h"
#include "core/database/secondary_indexes.h"

// Records the text of every statement a connection runs while it is attached (statements
// inside triggers are left out: SQLite plans them with the statement that fired them).
class StatementRecorder {
public:
    void attach(DbSession& s) {
        sqlite3_trace_v2(s.connection().handle(), SQLITE_TRACE_STMT, &StatementRecorder::onTrace,
                         this);
    }
    static void detach(DbSession& s) {
        sqlite3_trace_v2(s.connection().handle(), 0, nullptr, nullptr);
    }
    const QStringList& statements() const { return statements_; }

private:
    static int onTrace(unsigned, void* self, void* statement, void*) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        auto* recorder = static_cast<StatementRecorder*>(self);
        if (sql) {
            const QString text = QString::fromUtf8(sql).trimmed();
            if (!text.startsWith(QLatin1String("--")) && !recorder->statements_.contains(text)) {
                recorder->statements_ << text;
            }
        }
        return 0;
    }
    QStringList statements_;
};

// The name each table goes by in a statement (its alias, or its own name) to the table.
inline std::map<QString, QString> tableNames(const QString& sql) {
    static const QRegularExpression source(
        QString::fromLatin1(R"re((?:FROM|JOIN|UPDATE|INTO)\s+"?(\w+)"?(?:\s+(?:AS\s+)?)re"
                            R"re((?!ON\b|WHERE\b|SET\b|ORDER\b|GROUP\b|LIMIT\b|INNER\b|)re"
                            R"re(LEFT\b|JOIN\b|VALUES\b)(\w+))?)re"),
        QRegularExpression::CaseInsensitiveOption);
    std::map<QString, QString> names;
    auto it = source.globalMatch(sql);
    while (it.hasNext()) {
        const auto match = it.next();
        names[match.captured(1)] = match.captured(1);
        if (!match.captured(2).isEmpty()) names[match.captured(2)] = match.captured(1);
    }
    return names;
}

// The lines of a statement's plan that read every row of one of `tables`: a SCAN of the
// table itself or of an index that is not one of our partial ones (which hold only the
// rows their condition admits), or, in a statement without LIMIT, a search by the
// business alone, which in a shop of one business is every row again.
inline QStringList fullScans(DbSession& s, const QString& sql, const QSet<QString>& tables) {
    QSet<QString> partial;
    for (const SecondaryIndex& index : secondaryIndexes()) {
        if (!index.where.isEmpty()) partial << index.name();
    }
    static const QRegularExpression scan(
        QString::fromLatin1(R"(^SCAN (\w+)(?: USING (?:COVERING )?INDEX (\w+))?)"));
    static const QRegularExpression byBusiness(
        QString::fromLatin1(R"(^SEARCH (\w+) USING (?:COVERING )?INDEX \w+ \(business_id=\?\)$)"));
    const bool limited = sql.contains(QLatin1String(" LIMIT "));
    const auto names = tableNames(sql);
    QStringList found;
    for (const ResultRow& row : s.select(QStringLiteral("EXPLAIN QUERY PLAN ") + sql)) {
        const QString detail = std::get<QString>(*row.find(QStringLiteral("detail")));
        auto match = scan.match(detail);
        if (!match.hasMatch() && !limited) match = byBusiness.match(detail);
        if (!match.hasMatch()) continue;
        const auto table = names.find(match.captured(1));
        if (table == names.end() || !tables.contains(table->second)) continue;
        if (detail.startsWith(QLatin1String("SCAN")) && partial.contains(match.captured(2))) {
            continue;
        }
        found << detail;
    }
    return found;
}
