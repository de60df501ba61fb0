#pragma once

#include <QDate>
#include <QDateTime>
#include <optional>
#include <utility>

#include "features/dashboard/domain/reports/report_period.h"

enum class ReportPeriodChoice { all, today, week, month, custom };

using ReportDateRange = std::pair<QDate, QDate>;  // first and last day, both included

// The bounds of a period at `now`, in whole local days: today, the 7 or 30 days ending with
// today, or the custom days, each from the start of its first day to the start of the day
// after its last. A custom choice without a range has no bounds.
ReportPeriod reportPeriodFor(ReportPeriodChoice choice,
                             const std::optional<ReportDateRange>& custom,
                             std::optional<bool> refunded, const QDateTime& now);
