#pragma once

#include <QDateTime>
#include <QString>

#include "features/dashboard/domain/entities/dashboard_stats.h"

class DbSession;

// The dashboard figures as SQL aggregates over the rows the figures are defined on (the
// business's products and its closed sales), so a shop with years of sales reads a few
// index entries rather than every sale. Amounts are summed in minor units and turned
// into major units once, so a total carries no rounding error of its own. "Today" is the
// 24 hours from local midnight of `now`. Runs inside a job.
DashboardStats queryDashboardStats(DbSession& s, const QString& businessId, const QDateTime& now);
