#pragma once

// The business reports' totals as SQL grouped them, one statement per group, before the
// lines were read once for every group: the reference the single reading is held to, and
// the old floor beside the new one in the benchmark.

#include <QString>
#include <QStringList>
#include <vector>

#include "features/dashboard/domain/reports/report_bundle.h"
#include "features/dashboard/domain/reports/report_period.h"

class DbSession;

ReportTotals queryGroupedReportTotals(DbSession& s, const QString& businessId,
                                      const ReportPeriod& period, int lowStockThreshold);

// Its statements in its order: ?1 the business, ?2 and ?3 the period's bounds, ?4 the
// low-stock threshold; the lines grouped by the months the first statement's sales span.
QStringList groupedReportStatements(const ReportPeriod& period,
                                    const std::vector<ReportMonth>& months);
