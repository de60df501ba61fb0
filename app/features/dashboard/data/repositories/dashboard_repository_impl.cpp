/*
 * Connects the dashboard's figures to the database: the stats as a stream that follows two tables,
 * the report totals as a single load.
 */
#include "features/dashboard/data/repositories/dashboard_repository_impl.h"

#include "core/database/app_database.h"
#include "features/dashboard/data/repositories/dashboard_stats_query.h"
#include "features/dashboard/data/repositories/report_totals_query.h"

DashboardRepositoryImpl::DashboardRepositoryImpl(std::shared_ptr<AppDatabase> db)
    : db_(std::move(db)) {}

Stream<DashboardStats> DashboardRepositoryImpl::watchStats(QString businessId) {
    // The figures come again after every change to the rows they count.
    return db_->watch(
        {QStringLiteral("products"), QStringLiteral("sales")},
        [businessId](DbSession& s) { return queryDashboardStats(s, businessId, s.clock().now()); });
}

QFuture<ReportTotals> DashboardRepositoryImpl::loadReportTotals(QString businessId,
                                                                ReportPeriod period,
                                                                int lowStockThreshold) {
    // Inside one transaction the totals come from one state of the data, so a sale stored
    // meanwhile cannot count in one figure and be absent from another.
    return db_->transaction([businessId, period, lowStockThreshold](DbSession& s) {
        return queryReportTotals(s, businessId, period, lowStockThreshold);
    });
}
