/*
 * Keeps the dashboard's current business and its figures in step with the providers and turns them
 * into text and tile data ready to draw. A change of session or effective business runs follow(),
 * which swaps the stats subscription when the id differs and then emits changed(). Fresh figures
 * land in stats_ through that subscription and emit statsChanged(). The role, currency, business
 * list and tiles are read from the container on each call, while businessId_ and stats_ are held
 * here between changes.
 */
#include "features/dashboard/presentation/dashboard_presenter.h"

#include "core/config/app_config.h"
#include "core/providers/app_config_provider.h"
#include "core/state/listen_into.h"
#include "core/utils/money_format.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/dashboard/providers/dashboard_stats_provider.h"
#include "l10n/app_localizations.h"

DashboardPresenter::DashboardPresenter(ProviderContainer& container, QObject* parent)
    : QObject(parent), container_(container) {
    authSubscription_ = container_.listen(
        authSessionProvider,
        [this](const std::optional<StaffEntity>*, const std::optional<StaffEntity>&) { follow(); });
    businessSubscription_ = container_.listen(
        effectiveBusinessProvider, [this](const std::optional<BusinessEntity>*,
                                          const std::optional<BusinessEntity>&) { follow(); });
    businessesSubscription_ = container_.listen(
        businessesStreamProvider,
        [this](const AsyncValue<std::vector<BusinessEntity>>*,
               const AsyncValue<std::vector<BusinessEntity>>&) { emit businessesChanged(); });
    // The first state is read by hand here; the changed() this emits reaches nobody, since no slot
    // can be connected before the constructor ends.
    follow();
}

void DashboardPresenter::follow() {
    const std::optional<QString> id = container_.read(effectiveBusinessIdProvider);
    // A new id drops the old subscription before stats_ is reset, so figures of the former
    // business cannot land in the fresh loading state. Going from a business to none leaves stats_
    // loading with no subscription.
    if (id != businessId_) {
        businessId_ = id;
        statsSubscription_ = {};
        stats_ = AsyncValue<DashboardStats>::loading();
        if (id) {
            statsSubscription_ = listenInto(container_, dashboardStatsProvider(*id), stats_,
                                            [this] { emit statsChanged(); });
        }
    }
    // Sent even when the id is the same, because a new role or a changed currency alters the tiles
    // and amounts too.
    emit changed();
}

AsyncValue<std::vector<BusinessEntity>> DashboardPresenter::businesses() const {
    return container_.read(businessesStreamProvider);
}

QString DashboardPresenter::displayName() const {
    return container_.read(appConfigProvider).displayName;
}

std::optional<StaffRole> DashboardPresenter::role() const {
    const std::optional<StaffEntity> me = container_.read(authSessionProvider);
    return me ? std::optional<StaffRole>(me->role) : std::nullopt;
}

// With nobody signed in role() is empty, which does not equal admin, so the answer is false.
bool DashboardPresenter::canSwitchBusiness() const { return role() == StaffRole::admin; }

void DashboardPresenter::selectBusiness(const QString& id) {
    if (!canSwitchBusiness() || id.isEmpty()) return;
    if (container_.read(effectiveBusinessIdProvider) == id) return;
    // Writes just the selection; businessId_ waits for follow() to pick up the effective id.
    notifierOf(container_, selectedBusinessIdProvider).set(id);
}

void DashboardPresenter::retryStats() {
    // The subscription made in follow() stays in place, so a new result comes in by the usual
    // path.
    if (businessId_) container_.invalidate(dashboardStatsProvider(*businessId_));
}

QString DashboardPresenter::currency() const {
    const std::optional<BusinessEntity> business = container_.read(effectiveBusinessProvider);
    return business ? business->currency : QStringLiteral("USD");
}

std::vector<DashboardStatCardData> DashboardPresenter::statCards(const AppLocalizations& t) const {
    if (!stats_.hasValue()) return {};
    const DashboardStats& s = stats_.value();
    const QString money = currency();
    return {
        {t.salesToday(), QString::number(s.todaySalesCount), t.transactionsCompleted(),
         DashboardAccent::primary},
        {t.revenueToday(), formatMoney(money, s.todaySalesTotal), t.grossFinalAmount(),
         DashboardAccent::primary},
        {t.products(), QString::number(s.productCount), t.inCatalog(), DashboardAccent::neutral},
        {t.lowStock(), QString::number(s.lowStockCount), t.atOrBelowThreshold(),
         s.lowStockCount >= 1 ? DashboardAccent::warning : DashboardAccent::neutral},
    };
}

std::optional<QString> DashboardPresenter::debtText() const {
    if (!stats_.hasValue()) return std::nullopt;
    // The threshold treats 0.004 as nothing owed, while 0.01 is shown.
    const double owed = stats_.value().outstandingBalance;
    // A value that is not a number compares false and shows no banner.
    if (!(owed > 0.005)) return std::nullopt;
    return formatMoney(currency(), owed);
}

std::vector<DashboardSectionData> DashboardPresenter::sections(const AppLocalizations& t) const {
    return dashboardSections(t, role(), container_.read(appConfigProvider).isRestaurant(),
                             container_.read(effectiveBusinessProvider));
}
