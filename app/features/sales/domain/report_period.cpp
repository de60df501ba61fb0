#include "features/sales/domain/report_period.h"

#include <QLocale>

namespace {

constexpr qint64 kDay = 86400;

QDateTime midnight(const QDate& date) { return QDateTime(date, QTime(0, 0)); }

}  // namespace

void applyReportPeriod(SaleListFilter& filter, SalesReportPeriod period,
                       const std::optional<SalesDateRange>& range, const QDateTime& now) {
    const QDateTime end = midnight(now.toLocalTime().date()).addSecs(kDay);
    switch (period) {
        case SalesReportPeriod::today:
            filter.from = end.addSecs(-kDay);
            filter.to = end;
            return;
        case SalesReportPeriod::week:
            filter.from = end.addSecs(-7 * kDay);
            filter.to = end;
            return;
        case SalesReportPeriod::month:
            filter.from = end.addSecs(-30 * kDay);
            filter.to = end;
            return;
        case SalesReportPeriod::custom:
            if (!range) return;
            filter.from = midnight(range->first);
            filter.to = midnight(range->last).addSecs(kDay);
            return;
    }
}

QString customPeriodLabel(const std::optional<SalesDateRange>& range) {
    if (!range) return QStringLiteral("Custom");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(range->first, QStringLiteral("MMM d")) + QStringLiteral(" – ") +
           english.toString(range->last, QStringLiteral("MMM d"));
}

SalesDateRange initialPickerRange(const std::optional<SalesDateRange>& range,
                                  const QDateTime& now) {
    if (range) return *range;
    const QDate today = now.toLocalTime().date();
    return {midnight(today).addSecs(-6 * kDay).date(), today};
}
