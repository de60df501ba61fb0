#include "features/dashboard/data/repositories/dashboard_repository_impl.h"

#include "core/database/app_database.h"
#include "features/dashboard/data/repositories/dashboard_stats_query.h"
#include "features/dashboard/data/repositories/report_inputs_query.h"

DashboardRepositoryImpl::DashboardRepositoryImpl(std::shared_ptr<AppDatabase> db, Clock clock)
    : db_(std::move(db)), clock_(std::move(clock)) {}

Stream<DashboardStats> DashboardRepositoryImpl::watchStats(QString businessId) {
    Clock clock = clock_ ? clock_ : Clock([] { return QDateTime::currentDateTime(); });
    // The figures come again after every change to the rows they count.
    return db_->watch(
        {QStringLiteral("products"), QStringLiteral("sales")},
        [clock, businessId](DbSession& s) { return queryDashboardStats(s, businessId, clock()); });
}

QFuture<ReportInputs> DashboardRepositoryImpl::loadReportInputs(QString businessId,
                                                                ReportPeriod period) {
    return db_->transaction(
        [businessId, period](DbSession& s) { return queryReportInputs(s, businessId, period); });
}
