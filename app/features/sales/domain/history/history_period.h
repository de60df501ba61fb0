#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <utility>

// The period a history screen shows: today, the last 7 days, the last 30 days, or a custom
// range of whole days.
enum class HistoryPeriod { today, week, month, custom };

// Both days at local midnight; the last day is included.
struct HistoryDateRange {
    QDate first;
    QDate last;
};

struct HistoryPeriodBounds {
    std::optional<QDateTime> from;  // inclusive
    std::optional<QDateTime> to;    // exclusive
};

// The bounds from the local clock `now`, in whole local days: today, the 7 or 30 days ending
// with today, or the custom days; each from the start of its first day to the start of the
// day after its last, so a day of 23 or 25 hours keeps all its sales. Custom without a range
// has no bounds.
HistoryPeriodBounds historyPeriodBounds(HistoryPeriod period,
                                        const std::optional<HistoryDateRange>& range,
                                        const QDateTime& now);

// "Custom" without a range, else "Mar 3 – Mar 9" (English month names).
QString customPeriodChipLabel(const std::optional<HistoryDateRange>& range);

// The range picker's initial range (the stored one, else the six days before today to today)
// and the selectable limits: 1 January 2020 to 1 January of the year after next.
HistoryDateRange initialPickerRange(const std::optional<HistoryDateRange>& stored,
                                    const QDateTime& now);
QDate firstSelectableDay();
QDate lastSelectableDay(const QDateTime& now);
