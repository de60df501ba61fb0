#pragma once

#include <QString>
#include <QStringList>

#include "features/dashboard/domain/reports/report_bundle.h"
#include "features/dashboard/domain/reports/report_period.h"

class DbSession;

// Everything the business reports read, summed by SQL in one job: the period's closed sales by
// quarter hour, their lines by product, their payments by method and by seller, the period's
// stock adjustments by product and reason, its expenses by category, and the tracked goods
// under the low-stock threshold.
ReportTotals queryReportTotals(DbSession& s, const QString& businessId, const ReportPeriod& period,
                               int lowStockThreshold);

// The statements queryReportTotals runs, in its order: ?1 the business, ?2 and ?3 the period's
// bounds, ?4 the low-stock threshold (the benchmark's floor replays them in plain SQLite). The
// lines are grouped by the months the first statement's sales span.
QStringList reportTotalsStatements(const ReportPeriod& period,
                                   const std::vector<ReportMonth>& months);
