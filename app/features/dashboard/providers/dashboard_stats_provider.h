#pragma once

#include <vector>

#include "core/state/provider_family.h"
#include "core/state/stream_provider.h"
#include "features/dashboard/domain/entities/dashboard_stats.h"

// The dashboard figures of a business (key: business id), live, and read again at the start
// of each local day.
using DashboardStatsStreamProvider = StreamProvider<DashboardStats>;
using DashboardStatsFamily = ProviderFamily<DashboardStatsStreamProvider>;
extern const DashboardStatsFamily dashboardStatsProvider;
