#include "features/dashboard/domain/reports/report_period_choice.h"

ReportPeriod reportPeriodFor(ReportPeriodChoice choice,
                             const std::optional<ReportDateRange>& custom,
                             std::optional<bool> refunded, const QDateTime& now) {
    ReportPeriod period;
    period.refunded = refunded;
    const QDateTime midnight(now.toLocalTime().date(), QTime(0, 0), Qt::LocalTime);
    const QDateTime end = midnight.addSecs(86400);
    switch (choice) {
        case ReportPeriodChoice::all:
            break;
        case ReportPeriodChoice::today:
            period.from = midnight;
            period.to = end;
            break;
        case ReportPeriodChoice::week:
            period.from = end.addSecs(-604800);
            period.to = end;
            break;
        case ReportPeriodChoice::month:
            period.from = end.addSecs(-2592000);
            period.to = end;
            break;
        case ReportPeriodChoice::custom:
            if (custom) {
                period.from = QDateTime(custom->first, QTime(0, 0), Qt::LocalTime);
                period.to = QDateTime(custom->second, QTime(0, 0), Qt::LocalTime).addSecs(86400);
            }
            break;
    }
    return period;
}
