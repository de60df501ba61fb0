#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/config/app_config.h"
#include "core/state/async_value.h"
#include "core/state/provider_container.h"
#include "features/restaurant/domain/kitchen_order_item.h"
#include "features/staff/domain/entities/staff_role.h"
#include "shell/app_destination.h"

class AppLocalizations;
#include "shell/app_shell.h"

// Turns the signed-in member's role into the shell's destinations. In this flavour waiters
// and kitchen staff, and a missing sign-in, get a full-page explanation and no navigation.
class RoleBasedShell : public QWidget {
    Q_OBJECT

public:
    explicit RoleBasedShell(ProviderContainer& container, QWidget* parent = nullptr);
    ~RoleBasedShell() override;

    AppShell* shell() const { return shell_; }
    // The error panel's message while one is shown; else empty.
    QString refusal() const { return refusal_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend struct RoleBasedShellTestAccess;

    static std::vector<AppDestination> _destinationsFor(StaffRole role,
                                                        const AppLocalizations& texts,
                                                        const AppConfig& config,
                                                        ProviderContainer& container,
                                                        int kitchenOrderCount = 0);
    void rebuild();
    void showRefusal(const QString& message);
    // Keeps kitchenOrderCount_ to the orders in the current business's kitchen queue while
    // a kitchen member is signed in, and follows nothing otherwise.
    void followKitchenQueue(bool follow);
    void takeKitchenQueue(const AsyncValue<std::vector<KitchenOrderItem>>& items);

    ProviderContainer& container_;
    QPointer<AppShell> shell_;
    QPointer<QWidget> refusalPage_;
    QString refusal_;
    ProviderSubscription authSubscription_;
    ProviderSubscription configSubscription_;
    ProviderSubscription kitchenBusinessSubscription_;
    ProviderSubscription kitchenQueueSubscription_;
    bool followingKitchen_ = false;
    std::optional<QString> kitchenBusinessId_;
    int kitchenOrderCount_ = 0;
};
