#include "features/sales/domain/history/history_period.h"

#include <QLocale>

namespace {

constexpr qint64 kDay = 86400;

}  // namespace

QDateTime localMidnight(const QDate& day) { return QDateTime(day, QTime(0, 0), Qt::LocalTime); }

HistoryPeriodBounds historyPeriodBounds(HistoryPeriod period,
                                        const std::optional<HistoryDateRange>& range,
                                        const QDateTime& now) {
    const QDateTime midnight = localMidnight(now.toLocalTime().date());
    const QDateTime endOfToday = midnight.addSecs(kDay);
    switch (period) {
        case HistoryPeriod::today:
            return {midnight, endOfToday};
        case HistoryPeriod::week:
            return {endOfToday.addSecs(-7 * kDay), endOfToday};
        case HistoryPeriod::month:
            return {endOfToday.addSecs(-30 * kDay), endOfToday};
        case HistoryPeriod::custom:
            if (!range) return {};
            return {localMidnight(range->first), localMidnight(range->last).addSecs(kDay)};
    }
    return {};
}

QString customPeriodChipLabel(const std::optional<HistoryDateRange>& range) {
    if (!range) return QStringLiteral("Custom");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(range->first, QStringLiteral("MMM d")) + QStringLiteral(" \u2013 ") +
           english.toString(range->last, QStringLiteral("MMM d"));
}

HistoryDateRange initialPickerRange(const std::optional<HistoryDateRange>& stored,
                                    const QDateTime& now) {
    if (stored) return *stored;
    const QDateTime midnight = localMidnight(now.toLocalTime().date());
    return {midnight.addSecs(-6 * kDay).date(), midnight.date()};
}

QDate firstSelectableDay() { return QDate(2020, 1, 1); }

QDate lastSelectableDay(const QDateTime& now) {
    return QDate(now.toLocalTime().date().year() + 2, 1, 1);
}
