#include "features/dashboard/domain/reports/report_period_choice.h"

#include "core/utils/local_day.h"

namespace {

void setBounds(ReportPeriod& period, const LocalDaySpan& span) {
    period.from = span.from;
    period.to = span.to;
}

}  // namespace

ReportPeriod reportPeriodFor(ReportPeriodChoice choice,
                             const std::optional<ReportDateRange>& custom,
                             std::optional<bool> refunded, const QDateTime& now) {
    ReportPeriod period;
    period.refunded = refunded;
    switch (choice) {
        case ReportPeriodChoice::all:
            break;
        case ReportPeriodChoice::today:
            setBounds(period, localDaysEndingToday(1, now));
            break;
        case ReportPeriodChoice::week:
            setBounds(period, localDaysEndingToday(7, now));
            break;
        case ReportPeriodChoice::month:
            setBounds(period, localDaysEndingToday(30, now));
            break;
        case ReportPeriodChoice::custom:
            if (custom) setBounds(period, localDaySpan(custom->first, custom->second));
            break;
    }
    return period;
}
