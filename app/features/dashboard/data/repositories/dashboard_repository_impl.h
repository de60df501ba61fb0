#pragma once

#include <QDateTime>
#include <functional>
#include <memory>
#include <vector>

#include "features/dashboard/domain/repositories/dashboard_repository.h"

class AppDatabase;

class DashboardRepositoryImpl : public DashboardRepository {
public:
    using Clock = std::function<QDateTime()>;

    // The clock decides what "today" is (the local clock when empty); it is read on the
    // database worker each time the figures are computed.
    explicit DashboardRepositoryImpl(std::shared_ptr<AppDatabase> db, Clock clock = {});

    Stream<DashboardStats> watchStats(QString businessId) override;
    QFuture<ReportInputs> loadReportInputs(QString businessId, ReportPeriod period) override;

private:
    std::shared_ptr<AppDatabase> db_;
    Clock clock_;
};
