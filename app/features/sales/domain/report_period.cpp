/*
 * Copies a period's computed day bounds into a sale filter; with no start bound, both filter ends
 * keep their earlier values.
 */
#include "features/sales/domain/report_period.h"

void applyReportPeriod(SaleListFilter& filter, SalesReportPeriod period,
                       const std::optional<SalesDateRange>& range, const QDateTime& now) {
    const DayPeriodBounds bounds = dayPeriodBounds(period, range, now);
    if (!bounds.from) return;
    filter.from = *bounds.from;
    filter.to = *bounds.to;
}
