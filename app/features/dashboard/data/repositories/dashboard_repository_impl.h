#pragma once

#include <QDateTime>
#include <functional>
#include <memory>
#include <vector>

#include "core/database/schema/rows/product.h"
#include "core/database/schema/rows/sale.h"
#include "features/dashboard/domain/repositories/dashboard_repository.h"

class AppDatabase;

class DashboardRepositoryImpl : public DashboardRepository {
public:
    using Clock = std::function<QDateTime()>;

    // The clock decides what "today" is (the local clock when empty).
    explicit DashboardRepositoryImpl(std::shared_ptr<AppDatabase> db, Clock clock = {});

    Stream<DashboardStats> watchStats(QString businessId) override;

private:
    static DashboardStats _map(const std::vector<Product>& products, const std::vector<Sale>& sales,
                               const QDateTime& now);

    std::shared_ptr<AppDatabase> db_;
    Clock clock_;
};
