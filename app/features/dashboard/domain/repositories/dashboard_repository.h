#pragma once

#include <QString>

#include "core/state/stream.h"
#include "features/dashboard/domain/entities/dashboard_stats.h"

class DashboardRepository {
public:
    virtual ~DashboardRepository() = default;

    // Recomputed whenever the business's products or closed sales change; silent until
    // both have been read once.
    virtual Stream<DashboardStats> watchStats(QString businessId) = 0;
};
