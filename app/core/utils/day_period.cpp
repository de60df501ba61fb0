/*
 * Turns a chosen period into date-time bounds and supplies the defaults and limits of a custom
 * range picker. Day arithmetic is left to the local-day helpers, so the bounds here are only
 * copied from their spans.
 */
#include "core/utils/day_period.h"

#include "core/utils/english_dates.h"
#include "core/utils/local_day.h"

namespace {

DayPeriodBounds boundsOf(const LocalDaySpan& span) { return {span.from, span.to}; }

}  // namespace

DayPeriodBounds dayPeriodBounds(DayPeriod period, const std::optional<DayRange>& range,
                                const QDateTime& now) {
    switch (period) {
        case DayPeriod::all:
            return {};
        case DayPeriod::today:
            return boundsOf(localDaysEndingToday(1, now));
        case DayPeriod::week:
            // The count includes today: on 10 March this runs from the start of 4 March to the
            // start of 11 March.
            return boundsOf(localDaysEndingToday(7, now));
        case DayPeriod::month:
            return boundsOf(localDaysEndingToday(30, now));
        case DayPeriod::custom:
            if (!range) return {};
            return boundsOf(localDaySpan(range->first, range->last));
    }
    return {};
}

QString customPeriodLabel(const std::optional<DayRange>& range, const QString& separator) {
    if (!range) return QStringLiteral("Custom");
    return formatEnglishDayRange(range->first, range->last, separator);
}

DayRange initialPickerRange(const std::optional<DayRange>& range, const QDateTime& now) {
    if (range) return *range;
    const QDate today = localDateOf(now);
    // Six days back plus today makes seven days, the same span as the week period.
    return {today.addDays(-6), today};
}

QDate firstSelectableDay() { return QDate(2020, 1, 1); }

QDate lastSelectableDay(const QDateTime& now) { return QDate(localDateOf(now).year() + 2, 1, 1); }
