#pragma once

#include <QDateTime>
#include <optional>

#include "core/utils/day_period.h"
#include "features/sales/domain/sale_list_filter.h"

// The period chips of the payment lines list and the tax and service report offer today,
// 7 days, 30 days and custom.
using SalesReportPeriod = DayPeriod;
using SalesDateRange = DayRange;

// Sets `filter`'s bounds for the period (dayPeriodBounds); a period without bounds leaves them
// open.
void applyReportPeriod(SaleListFilter& filter, SalesReportPeriod period,
                       const std::optional<SalesDateRange>& range, const QDateTime& now);
