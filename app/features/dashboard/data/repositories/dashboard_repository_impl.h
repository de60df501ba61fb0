#pragma once

#include <memory>
#include <vector>

#include "features/dashboard/domain/repositories/dashboard_repository.h"

class AppDatabase;

class DashboardRepositoryImpl : public DashboardRepository {
public:
    // The database's clock decides what "today" is; it is read on the database worker
    // each time the figures are computed.
    explicit DashboardRepositoryImpl(std::shared_ptr<AppDatabase> db);

    Stream<DashboardStats> watchStats(QString businessId) override;
    QFuture<ReportTotals> loadReportTotals(QString businessId, ReportPeriod period,
                                           int lowStockThreshold) override;

private:
    std::shared_ptr<AppDatabase> db_;
};
