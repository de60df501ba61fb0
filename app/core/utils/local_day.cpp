#include "core/utils/local_day.h"

namespace {

QDate localDateAt(qint64 secsSinceEpoch) {
    return QDateTime::fromSecsSinceEpoch(secsSinceEpoch, Qt::LocalTime).date();
}

// Longer than any day, so this far back from a moment of a day lies an earlier date.
constexpr qint64 kMoreThanADay = 26 * 3600;

}  // namespace

QDateTime startOfLocalDay(const QDate& day) {
    if (!day.isValid()) return {};
    const QDateTime start = day.startOfDay(Qt::LocalTime);
    // A date the zone skipped whole has no moment: it starts, and ends, where the next begins.
    if (!start.isValid()) return startOfLocalDay(day.addDays(1));
    // Where the clocks go back over midnight, the toolkit may answer with the later of the two
    // midnights. The day starts at the earlier one: the first second whose local date is `day`.
    qint64 inDay = start.toSecsSinceEpoch();
    if (localDateAt(inDay - 1) != day) return start;
    qint64 before = inDay - kMoreThanADay;
    if (localDateAt(before) >= day) return start;
    while (inDay - before > 1) {
        const qint64 middle = before + (inDay - before) / 2;
        if (localDateAt(middle) < day) {
            before = middle;
        } else {
            inDay = middle;
        }
    }
    return QDateTime::fromSecsSinceEpoch(inDay, Qt::LocalTime);
}

QDateTime endOfLocalDay(const QDate& day) { return startOfLocalDay(day.addDays(1)); }

QDate localDateOf(const QDateTime& time) { return time.toLocalTime().date(); }

LocalDaySpan localDaySpan(const QDate& first, const QDate& last) {
    return {startOfLocalDay(first), endOfLocalDay(last)};
}

LocalDaySpan localDaysEndingToday(int days, const QDateTime& now) {
    const QDate today = localDateOf(now);
    return localDaySpan(today.addDays(1 - days), today);
}
