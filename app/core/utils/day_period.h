#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// The periods the report and history screens filter by: every date, today, the 7 or 30 days
// ending with today, or a custom range of whole days. Each screen offers its own subset.
enum class DayPeriod { all, today, week, month, custom };

// A custom period: its first and last day, both included.
struct DayRange {
    QDate first;
    QDate last;
};

struct DayPeriodBounds {
    std::optional<QDateTime> from;  // inclusive
    std::optional<QDateTime> to;    // exclusive
};

// The bounds at the local clock `now`, in whole local days, each from the start of its first
// day to the start of the day after its last, so a day of 23 or 25 hours keeps all its
// moments. Every date, and a custom period without a range, have no bounds.
DayPeriodBounds dayPeriodBounds(DayPeriod period, const std::optional<DayRange>& range,
                                const QDateTime& now);

// "Custom" until a range is chosen, then "Mar 3 – Mar 9" (English month names).
QString customPeriodLabel(const std::optional<DayRange>& range,
                          const QString& separator = QStringLiteral(" \u2013 "));

// The range a picker opens on: the chosen one, else the six days before today and today.
DayRange initialPickerRange(const std::optional<DayRange>& range, const QDateTime& now);

// The days a range picker lets one choose: 1 January 2020 to 1 January of the year after next.
QDate firstSelectableDay();
QDate lastSelectableDay(const QDateTime& now);
