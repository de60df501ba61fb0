#pragma once

#include <QDateTime>
#include <optional>

#include "core/utils/day_period.h"
#include "features/dashboard/domain/reports/report_period.h"

// The business reports offer every date, today, 7 days, 30 days and custom, in that order.
using ReportPeriodChoice = DayPeriod;
using ReportDateRange = DayRange;

// The bounds of a period at `now` (dayPeriodBounds) with the refund filter.
ReportPeriod reportPeriodFor(ReportPeriodChoice choice,
                             const std::optional<ReportDateRange>& custom,
                             std::optional<bool> refunded, const QDateTime& now);
