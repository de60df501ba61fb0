/*
 * Supplies the dashboard repository, built on the watched database and handed out as its base
 * type, so users depend on the interface alone.
 */
#include "features/dashboard/providers/dashboard_repository_provider.h"

#include "core/providers/database_provider.h"
#include "features/dashboard/data/repositories/dashboard_repository_impl.h"

const DashboardRepositoryProvider dashboardRepositoryProvider(
    QStringLiteral("dashboardRepositoryProvider"), [](Ref& ref) {
        return std::shared_ptr<DashboardRepository>(
            std::make_shared<DashboardRepositoryImpl>(ref.watch(databaseProvider)));
    });
