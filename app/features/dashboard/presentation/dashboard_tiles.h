#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "features/business/domain/entities/business_entity.h"
#include "features/dashboard/presentation/dashboard_destinations.h"
#include "features/staff/domain/entities/staff_role.h"
#include "shared/app_icon.h"

class AppLocalizations;

// One tile of the dashboard: what it shows and which screen it opens (none: the feedback
// dialog).
struct DashboardTileData {
    AppIcon icon;
    QString title;
    QString subtitle;
    std::optional<DashboardDestination> destination;
};

struct DashboardSectionData {
    QString title;
    QString subtitle;
    std::vector<DashboardTileData> tiles;
};

// The sections in display order, each with the tiles the role, flavour and business allow;
// sections without a tile are left out. The App section is always last.
std::vector<DashboardSectionData> dashboardSections(const AppLocalizations& texts,
                                                    std::optional<StaffRole> role, bool restaurant,
                                                    const std::optional<BusinessEntity>& business);
