#pragma once

#include <QDate>
#include <QDateTime>
#include <optional>
#include <utility>

#include "features/dashboard/domain/reports/report_period.h"

enum class ReportPeriodChoice { all, today, week, month, custom };

using ReportDateRange = std::pair<QDate, QDate>;  // first and last day, both included

// The bounds of a period at `now`, in local time: the fixed periods end at the coming
// midnight; 7 and 30 days reach back that many times 24 hours from there. A custom choice
// without a range has no bounds.
ReportPeriod reportPeriodFor(ReportPeriodChoice choice,
                             const std::optional<ReportDateRange>& custom,
                             std::optional<bool> refunded, const QDateTime& now);
