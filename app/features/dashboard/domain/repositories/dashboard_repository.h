#pragma once

#include <QFuture>
#include <QString>

#include "core/state/stream.h"
#include "features/dashboard/domain/entities/dashboard_stats.h"
#include "features/dashboard/domain/reports/report_bundle.h"
#include "features/dashboard/domain/reports/report_period.h"

class DashboardRepository {
public:
    virtual ~DashboardRepository() = default;

    // Recomputed whenever the business's products or closed sales change; silent until
    // both have been read once.
    virtual Stream<DashboardStats> watchStats(QString businessId) = 0;

    // The period's totals of the business reports, in one job inside one read transaction,
    // so the figures agree with each other.
    virtual QFuture<ReportTotals> loadReportTotals(QString businessId, ReportPeriod period,
                                                   int lowStockThreshold) = 0;
};
