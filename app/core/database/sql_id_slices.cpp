/*
 * Turns long id lists into several statements, each with as many placeholders as its slice has
 * ids. 1200 ids give slices of 500, 500 and 200; an empty list runs nothing.
 */
#include "core/database/sql_id_slices.h"

QString sqlPlaceholders(qsizetype count) {
    QString out;
    out.reserve(count * 3);
    for (qsizetype i = 0; i < count; ++i)
        out += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    return out;
}

void executeForIdSlices(DbSession& s, const QString& prefix,
                        const std::vector<SqliteValue>& leading, const QStringList& ids) {
    forEachIdSlice(ids, [&](const QStringList& slice) {
        // Copied afresh per slice, so no ids carry over.
        std::vector<SqliteValue> args = leading;
        for (const QString& id : slice) args.emplace_back(id);
        s.execute(
            prefix + QStringLiteral(" IN (") + sqlPlaceholders(slice.size()) + QLatin1Char(')'),
            args);
    });
}
