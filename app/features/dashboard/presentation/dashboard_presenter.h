#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <vector>

#include "core/state/async_value.h"
#include "core/state/provider_container.h"
#include "features/business/domain/entities/business_entity.h"
#include "features/dashboard/domain/entities/dashboard_stats.h"
#include "features/dashboard/presentation/dashboard_tiles.h"
#include "features/staff/domain/entities/staff_entity.h"

class AppLocalizations;

enum class DashboardAccent { primary, neutral, warning };

// What one stat card shows.
struct DashboardStatCardData {
    QString title;
    QString value;
    QString caption;
    DashboardAccent accent = DashboardAccent::neutral;
};

// The state of the dashboard without its widgets: which business it shows, that business's
// figures, the businesses to choose from and who may choose, and the tiles the signed-in role
// sees. The screen listens to its signals and draws what it answers.
class DashboardPresenter : public QObject {
    Q_OBJECT

public:
    explicit DashboardPresenter(ProviderContainer& container, QObject* parent = nullptr);

    // None: the screen shows "No business selected.".
    const std::optional<QString>& businessId() const { return businessId_; }
    const AsyncValue<DashboardStats>& stats() const { return stats_; }
    AsyncValue<std::vector<BusinessEntity>> businesses() const;
    // The build's display name, under the title.
    QString displayName() const;

    // Only an administrator switches the business or adds one.
    bool canSwitchBusiness() const;
    void selectBusiness(const QString& id);
    void retryStats();

    // The four cards, in order: sales today, revenue today, products, low stock.
    std::vector<DashboardStatCardData> statCards(const AppLocalizations& texts) const;
    // The outstanding debt, formatted; none when nothing is owed (or no figures yet).
    std::optional<QString> debtText() const;
    std::vector<DashboardSectionData> sections(const AppLocalizations& texts) const;

signals:
    // The session or the current business changed.
    void changed();
    void statsChanged();
    void businessesChanged();

private:
    void follow();
    std::optional<StaffRole> role() const;
    QString currency() const;

    ProviderContainer& container_;
    std::optional<QString> businessId_;
    AsyncValue<DashboardStats> stats_ = AsyncValue<DashboardStats>::loading();
    ProviderSubscription authSubscription_;
    ProviderSubscription businessSubscription_;
    ProviderSubscription businessesSubscription_;
    ProviderSubscription statsSubscription_;
};
