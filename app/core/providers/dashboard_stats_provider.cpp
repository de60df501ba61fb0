/*
 * Gives each business id its own watched dashboard figures, rebuilt when the repository provider
 * changes.
 */
#include "core/providers/dashboard_stats_provider.h"

#include "core/providers/repository_providers.h"

const DashboardStatsFamily dashboardStatsProvider(
    QStringLiteral("dashboardStatsProvider"),
    [](Ref& ref, const QString& id) {
        return ref.watch(dashboardRepositoryProvider)->watchStats(id);
    },
    /*autoDispose=*/true);
