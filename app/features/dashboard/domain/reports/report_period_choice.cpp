/*
 * Turns a chosen period into report bounds at a given moment; dayPeriodBounds supplies both ends
 * and the refund filter passes through unchanged.
 */
#include "features/dashboard/domain/reports/report_period_choice.h"

ReportPeriod reportPeriodFor(ReportPeriodChoice choice,
                             const std::optional<ReportDateRange>& custom,
                             std::optional<bool> refunded, const QDateTime& now) {
    const DayPeriodBounds bounds = dayPeriodBounds(choice, custom, now);
    return {bounds.from, bounds.to, refunded};
}
