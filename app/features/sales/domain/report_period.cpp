#include "features/sales/domain/report_period.h"

#include "core/utils/english_dates.h"
#include "core/utils/local_day.h"

namespace {

void setBounds(SaleListFilter& filter, const LocalDaySpan& span) {
    filter.from = span.from;
    filter.to = span.to;
}

}  // namespace

void applyReportPeriod(SaleListFilter& filter, SalesReportPeriod period,
                       const std::optional<SalesDateRange>& range, const QDateTime& now) {
    switch (period) {
        case SalesReportPeriod::today:
            setBounds(filter, localDaysEndingToday(1, now));
            return;
        case SalesReportPeriod::week:
            setBounds(filter, localDaysEndingToday(7, now));
            return;
        case SalesReportPeriod::month:
            setBounds(filter, localDaysEndingToday(30, now));
            return;
        case SalesReportPeriod::custom:
            if (!range) return;
            setBounds(filter, localDaySpan(range->first, range->last));
            return;
    }
}

QString customPeriodLabel(const std::optional<SalesDateRange>& range) {
    if (!range) return QStringLiteral("Custom");
    return formatEnglishDayRange(range->first, range->last);
}

SalesDateRange initialPickerRange(const std::optional<SalesDateRange>& range,
                                  const QDateTime& now) {
    if (range) return *range;
    const QDate today = localDateOf(now);
    return {today.addDays(-6), today};
}
