#include "features/dashboard/providers/dashboard_stats_provider.h"

#include "features/dashboard/providers/dashboard_repository_provider.h"

const DashboardStatsFamily dashboardStatsProvider(
    QStringLiteral("dashboardStatsProvider"),
    [](Ref& ref, const QString& id) {
        return ref.watch(dashboardRepositoryProvider)->watchStats(id);
    },
    /*autoDispose=*/true);
