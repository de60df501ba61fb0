/*
 * Turns the chosen period into time bounds and supplies the label and limits of the custom range
 * picker. The current time is passed in as now, so the caller decides which day counts as today.
 */
#include "features/sales/domain/history/history_period.h"

#include "core/utils/english_dates.h"
#include "core/utils/local_day.h"

namespace {

HistoryPeriodBounds boundsOf(const LocalDaySpan& span) { return {span.from, span.to}; }

}  // namespace

HistoryPeriodBounds historyPeriodBounds(HistoryPeriod period,
                                        const std::optional<HistoryDateRange>& range,
                                        const QDateTime& now) {
    switch (period) {
        case HistoryPeriod::today:
            return boundsOf(localDaysEndingToday(1, now));
        case HistoryPeriod::week:
            return boundsOf(localDaysEndingToday(7, now));
        case HistoryPeriod::month:
            return boundsOf(localDaysEndingToday(30, now));
        case HistoryPeriod::custom:
            // A custom period with no range chosen yet returns default-constructed bounds.
            if (!range) return {};
            return boundsOf(localDaySpan(range->first, range->last));
    }
    return {};
}

QString customPeriodChipLabel(const std::optional<HistoryDateRange>& range) {
    if (!range) return QStringLiteral("Custom");
    return formatEnglishDayRange(range->first, range->last);
}

HistoryDateRange initialPickerRange(const std::optional<HistoryDateRange>& stored,
                                    const QDateTime& now) {
    if (stored) return *stored;
    const QDate today = localDateOf(now);
    // Both ends count, so going back six days gives seven: 4 to 10 March.
    return {today.addDays(-6), today};
}

QDate firstSelectableDay() { return QDate(2020, 1, 1); }

// Any day of 2025 gives 1 January 2027.
QDate lastSelectableDay(const QDateTime& now) { return QDate(localDateOf(now).year() + 2, 1, 1); }
