#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "core/database/db_session.h"

// SQLite refuses a statement with more bound variables than its build allows, so long id lists
// go in slices well below that, whatever the build.
inline constexpr qsizetype kSqlIdSlice = 500;

// "?, ?, ?" for an IN list of `count` values.
QString sqlPlaceholders(qsizetype count);

// Calls `run(slice)` for consecutive slices of at most kSqlIdSlice ids.
template <class Run>
void forEachIdSlice(const QStringList& ids, Run run) {
    for (qsizetype from = 0; from < ids.size(); from += kSqlIdSlice)
        run(ids.mid(from, kSqlIdSlice));
}

// Runs "<prefix> IN (?, …)" once per slice of `ids`, with `leading` bound before the ids.
void executeForIdSlices(DbSession& s, const QString& prefix,
                        const std::vector<SqliteValue>& leading, const QStringList& ids);
