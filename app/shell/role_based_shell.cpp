/*
 * Turns the signed-in person's role and the app's configuration into the list of destinations an
 * AppShell shows, or into a page that says why there is none. Changes of session, configuration,
 * language, business or kitchen count all end in rebuild(), which reads the current state afresh
 * instead of using what the listener was given. The inner shell is kept across rebuilds and only
 * handed a new list; a refusal takes it down. At most one of the two, shell or refusal page, is
 * held at a time.
 */
#include "shell/role_based_shell.h"

#include <QResizeEvent>
#include <QSet>
#include <QVBoxLayout>

#include "core/providers/app_config_provider.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/restaurant/providers/kitchen_providers.h"
#include "l10n/app_localizations.h"
#include "shared/app_error_panel.h"
#include "shared/ui_support.h"
#include "shell/app_shell.h"
#include "shell/shell_screens.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// The orders waiting in the kitchen: the sales the queue's items belong to.
int kitchenOrderCount(const std::vector<KitchenOrderItem>& queue) {
    // The queue lists items, not orders, so items of one sale count once: two items of sale A and
    // one of sale B give 2.
    QSet<QString> sales;
    for (const KitchenOrderItem& item : queue) sales.insert(item.saleId);
    return int(sales.size());
}

}  // namespace

RoleBasedShell::RoleBasedShell(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("roleBasedShell"));
    authSubscription_ =
        container_.listen(authSessionProvider, [this](const auto*, const auto&) { rebuild(); });
    configSubscription_ =
        container_.listen(appConfigProvider, [this](const auto*, const auto&) { rebuild(); });
    onLanguageChanged(this, [this] {
        // Forgetting the message makes showRefusal() build its page anew even if the new language
        // has the same words for it.
        refusal_.clear();
        rebuild();
    });
    rebuild();
}

RoleBasedShell::~RoleBasedShell() {
    // The listeners call into this object, so they are closed before any of its members are
    // destroyed.
    authSubscription_.close();
    configSubscription_.close();
    kitchenBusinessSubscription_.close();
    kitchenQueueSubscription_.close();
}

// Starts, keeps or drops the listening behind the kitchen badge. Every rebuild() that gets past
// the refusals calls it, so an unchanged business returns early; otherwise each new count would
// subscribe again and reset itself. Without a business the queue is left alone, but the business
// listener stays and rebuilds once there is one.
void RoleBasedShell::followKitchenQueue(bool follow) {
    if (!follow) {
        kitchenBusinessSubscription_ = {};
        kitchenQueueSubscription_ = {};
        followingKitchen_ = false;
        kitchenBusinessId_.reset();
        kitchenOrderCount_ = 0;
        return;
    }
    const std::optional<QString> businessId = container_.read(effectiveBusinessIdProvider);
    if (followingKitchen_ && businessId == kitchenBusinessId_) return;
    if (!followingKitchen_) {
        kitchenBusinessSubscription_ = container_.listen(
            effectiveBusinessIdProvider,
            [this](const std::optional<QString>*, const std::optional<QString>&) { rebuild(); });
    }
    followingKitchen_ = true;
    kitchenBusinessId_ = businessId;
    kitchenQueueSubscription_ = {};
    // Cleared on a change of business so that the badge does not carry the former one's count
    // over.
    kitchenOrderCount_ = 0;
    if (!businessId) return;
    using Items = AsyncValue<std::vector<KitchenOrderItem>>;
    kitchenQueueSubscription_ =
        container_.listen(kitchenQueueProvider(*businessId),
                          [this](const Items*, const Items& next) { takeKitchenQueue(next); });
    const Items current = container_.read(kitchenQueueProvider(*businessId));
    // Takes a queue that is already loaded without waiting for its next change. No rebuild is
    // needed here, as the caller, rebuild(), reads the count right after.
    if (current.hasValue()) kitchenOrderCount_ = kitchenOrderCount(current.value());
}

void RoleBasedShell::takeKitchenQueue(const AsyncValue<std::vector<KitchenOrderItem>>& items) {
    // While the queue reloads or fails, the badge keeps its last count.
    if (!items.hasValue()) return;
    const int count = kitchenOrderCount(items.value());
    // An order that loses one of its several items leaves the count as it was, and the
    // destinations are then not made again.
    if (count == kitchenOrderCount_) return;
    kitchenOrderCount_ = count;
    rebuild();
}

void RoleBasedShell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Neither page is in a layout, so both are fitted by hand here and once when they are made.
    if (shell_ != nullptr) shell_->setGeometry(rect());
    if (refusalPage_ != nullptr) refusalPage_->setGeometry(rect());
}

// Lists the places for a role in the order they are shown, the register first for those who sell.
// A manager gets four, or five in a restaurant, where the open orders come second; a cashier gets
// two or three; the kitchen gets its display alone, with the badge. The screen factories keep a
// pointer to the container, which therefore has to outlive every list made here.
std::vector<AppDestination> RoleBasedShell::_destinationsFor(StaffRole role,
                                                             const AppLocalizations& texts,
                                                             const AppConfig& config,
                                                             ProviderContainer& container,
                                                             int kitchenOrderCount) {
    ProviderContainer* c = &container;
    const AppDestination registerDestination{
        QStringLiteral("POS"), AppIcon::pointOfSale, AppIcon::pointOfSale,
        [c](QWidget* parent) { return createPosScreen(*c, parent); }};
    // The same words as the catalogue's tile: a restaurant's products are its menu items.
    const AppDestination catalogue{
        config.isRestaurant() ? texts.restaurantItems() : texts.products(), AppIcon::inventory,
        AppIcon::inventory, [c](QWidget* parent) { return createProductsListScreen(*c, parent); }};
    const AppDestination salesHistory{
        texts.sales(), AppIcon::receiptLong, AppIcon::receiptLong,
        [c](QWidget* parent) { return createSalesListScreen(*c, parent); }};
    const AppDestination dashboard{
        texts.dashboard(), AppIcon::dashboard, AppIcon::dashboard,
        [c](QWidget* parent) { return createDashboardScreen(*c, parent); }};
    const AppDestination kitchen{
        texts.kitchenRole(), AppIcon::soupKitchen, AppIcon::soupKitchen,
        [c](QWidget* parent) { return createKitchenDisplayScreen(*c, parent); }, kitchenOrderCount};
    // The register sends a restaurant's orders to the kitchen unpaid; they are paid from
    // their sale detail, which this list leads to.
    const AppDestination openOrders{
        texts.openOrders(), AppIcon::tableRestaurant, AppIcon::tableRestaurant,
        [c](QWidget* parent) { return createOpenOrdersScreen(*c, parent); }};
    std::vector<AppDestination> selling = {registerDestination};
    if (config.isRestaurant()) selling.push_back(openOrders);
    switch (role) {
        case StaffRole::admin:
        case StaffRole::manager:
            selling.insert(selling.end(), {catalogue, salesHistory, dashboard});
            return selling;
        case StaffRole::cashier:
        case StaffRole::waiter:
            selling.push_back(salesHistory);
            return selling;
        case StaffRole::kitchen:
            return {kitchen};
    }
    return {};
}

namespace {

// Hides the widget at once and deletes it from the event loop, as it may be the sender of the
// signal being handled. The pointer is cleared straight away, so the code that follows sees no
// widget and can build its replacement.
template <class W>
void takeDown(QPointer<W>& widget) {
    if (widget == nullptr) return;
    widget->hide();
    widget->deleteLater();
    widget = nullptr;
}

}  // namespace

void RoleBasedShell::showRefusal(const QString& message) {
    // The same refusal already on show is left as it is, so repeated rebuilds do not make it
    // flicker.
    if (refusalPage_ != nullptr && refusal_ == message) return;
    // Later: the change may come from inside the shell (its account menu signing out).
    takeDown(shell_);
    takeDown(refusalPage_);
    refusal_ = message;
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("roleBasedShellRefusal"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new AppErrorPanel(container_.read(appThemeProvider), message));
    page->setGeometry(rect());
    page->show();
    refusalPage_ = page;
}

void RoleBasedShell::rebuild() {
    const AppLocalizations& texts = textsFor(this);
    const AppConfig config = container_.read(appConfigProvider);
    const std::optional<StaffEntity> staff = container_.read(authSessionProvider);
    // Without a session the shell is taken down too, so the next person to sign in gets a new one
    // that starts at the first destination.
    if (!staff) {
        followKitchenQueue(false);
        return showRefusal(texts.sessionErrorSignInAgain());
    }
    if (!config.isRestaurant()) {
        if (staff->role == StaffRole::waiter) return showRefusal(texts.waiterRestaurantOnly());
        if (staff->role == StaffRole::kitchen) return showRefusal(texts.kitchenRestaurantOnly());
    }
    // Has to come before the destinations are made, because it may change kitchenOrderCount_,
    // which goes into the kitchen's badge.
    followKitchenQueue(config.isRestaurant() && staff->role == StaffRole::kitchen);
    // Made afresh on every rebuild; the shell keeps its selection across them.
    std::vector<AppDestination> destinations =
        _destinationsFor(staff->role, texts, config, container_, kitchenOrderCount_);
    takeDown(refusalPage_);
    refusal_.clear();
    if (shell_ != nullptr) {
        shell_->setDestinations(std::move(destinations));
        return;
    }
    auto* shell = new AppShell(container_, std::move(destinations), this);
    shell->setGeometry(rect());
    shell->show();
    shell_ = shell;
}
