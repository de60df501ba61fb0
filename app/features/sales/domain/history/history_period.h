#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "core/utils/day_period.h"

// The period a history screen shows: today, the last 7 days, the last 30 days, or a custom
// range of whole days (dayPeriodBounds gives its bounds).
using HistoryPeriod = DayPeriod;
using HistoryDateRange = DayRange;
using HistoryPeriodBounds = DayPeriodBounds;

inline HistoryPeriodBounds historyPeriodBounds(HistoryPeriod period,
                                               const std::optional<HistoryDateRange>& range,
                                               const QDateTime& now) {
    return dayPeriodBounds(period, range, now);
}

// "Custom" without a range, else "Mar 3 – Mar 9" (English month names).
inline QString customPeriodChipLabel(const std::optional<HistoryDateRange>& range) {
    return customPeriodLabel(range);
}
