#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

#include "features/sales/domain/sale_list_filter.h"

// The period chips of the payment lines list and the tax and service report.
enum class SalesReportPeriod { today, week, month, custom };

// A custom period: its first and last day, both included.
struct SalesDateRange {
    QDate first;
    QDate last;
};

// Sets `filter`'s bounds for the period in whole local days: today; the 7 and 30 days ending
// with today; a custom range from the start of its first day to the start of the day after
// its last. A custom period without a range leaves the bounds open.
void applyReportPeriod(SaleListFilter& filter, SalesReportPeriod period,
                       const std::optional<SalesDateRange>& range, const QDateTime& now);

// "Custom" until a range is chosen, then "MMM d – MMM d" in English.
QString customPeriodLabel(const std::optional<SalesDateRange>& range);

// The range the picker opens on: the chosen one, else the six days before today and today.
SalesDateRange initialPickerRange(const std::optional<SalesDateRange>& range, const QDateTime& now);
