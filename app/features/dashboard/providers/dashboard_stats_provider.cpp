#include "features/dashboard/providers/dashboard_stats_provider.h"

#include "core/providers/local_day_provider.h"
#include "features/dashboard/providers/dashboard_repository_provider.h"

const DashboardStatsFamily dashboardStatsProvider(
    QStringLiteral("dashboardStatsProvider"),
    [](Ref& ref, const QString& id) {
        // Today's figures start again at the next local day, also when no row changes.
        ref.watch(localDayProvider);
        return ref.watch(dashboardRepositoryProvider)->watchStats(id);
    },
    /*autoDispose=*/true);
