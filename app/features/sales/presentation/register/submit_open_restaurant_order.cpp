/*
 * Sends the register's cart to the kitchen as an open order for a table. start() takes the cart
 * and the signed-in staff member as they are, and run() then lists the tables, lets the user pick
 * one, checks the stock if the business asks for it, and stores the order. Up to the storing, each
 * wait is tied to the register view, so closing it drops the order. From then on the result is
 * awaited regardless of the view, and only the notices depend on it.
 */
#include "features/sales/presentation/register/submit_open_restaurant_order.h"

#include <QPromise>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "core/diagnostics/user_facing_error_text.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/sales/domain/cart/pos_cart.h"
#include "features/sales/presentation/register/register_road.h"
#include "features/sales/presentation/register/register_ui.h"
#include "features/sales/presentation/register/restaurant_table_picker_dialog.h"
#include "features/sales/providers/sale_completion_service_provider.h"
#include "features/tables/providers/restaurant_table_repository_provider.h"
#include "l10n/app_localizations.h"
#include "shared/app_snack_bar.h"
#include "shared/layout_start_text.h"
#include "shared/screen_awaits.h"
#include "ui/theme/app_theme_provider.h"

namespace {

class OpenOrderRoad : public RegisterRoad<OpenOrderRoad> {
public:
    using RegisterRoad::RegisterRoad;

    bool start() {
        // The order is made from the cart as it stands now.
        cart_ = container_.read(posCartProvider);
        // With an empty cart the road ends here without a notice; its future still finishes, as
        // the road is destroyed.
        if (cart_.isEmpty()) return false;
        staff_ = container_.read(authSessionProvider);
        return true;
    }

    // `self` is not read, but as a parameter it lives in the coroutine's frame and keeps the road
    // alive across the waits. Without it, the members used after a co_await would be gone.
    Task<void> run([[maybe_unused]] std::shared_ptr<OpenOrderRoad> self) {
        try {
            auto tables = container_.read(restaurantTableRepositoryProvider);
            co_await onView(tables->ensureDefaults(business_.id));
            const std::vector<RestaurantTableEntity> active =
                co_await onView(tables->listActive(business_.id));
            if (active.empty()) {
                AppSnackBar::warning(view_, container_, registerTexts(view_).addTableBeforeOrder());
                co_return;
            }
            const std::optional<RestaurantTableEntity> table = co_await onView(pick(active));
            // A dismissed picker is no failure: nothing is stored and the cart stays as it is.
            if (!table) co_return;
            auto service = container_.read(saleCompletionServiceProvider);
            if (business_.blockSaleWhenOutOfStock) {
                const std::optional<StockShortage> gap =
                    co_await onView(service->checkStock(cart_.lines()));
                // Stops before anything is stored, so the cart is kept and the user can correct
                // the line named in the notice.
                if (gap) {
                    showStockShortage(*gap);
                    co_return;
                }
            }
            // Waited for whether or not anyone still sees the register: a stored order always
            // takes the cart with it, and a refusal is always logged.
            QFuture<SubmittedOrder> storing = service->createOpenOrder(request(*table));
            const BeyondScreen road(container_);
            const SubmittedOrder order = co_await awaitBeyondScreen(storing, road);
            // Comes after the wait, so a failed order leaves the cart for another try, and before
            // the view check, so that a stored order does not stay in the cart of a closed
            // register.
            notifierOf(container_, posCartProvider).clear();
            if (!onScreen()) co_return;
            AppSnackBar::success(
                view_, container_,
                registerTexts(view_).orderSentToKitchen(isolateLeftToRight(
                    view_->layoutDirection(), order.saleNumber.value_or(order.orderId))));
        } catch (...) {
            fail(std::current_exception());
        }
    }

private:
    void fail(std::exception_ptr error) {
        // Built before the view check because this call also logs the error, which must happen
        // with the register closed too.
        const QString text =
            loggedUserFacingErrorText(error, QStringLiteral("Order could not be sent"));
        if (!onScreen()) return;
        AppSnackBar::error(view_, container_, registerTexts(view_).unexpectedError(text));
    }

    // The table the waiter picks, or none when the picker is dismissed.
    QFuture<std::optional<RestaurantTableEntity>> pick(
        const std::vector<RestaurantTableEntity>& active) const {
        const AppLocalizations& t = registerTexts(view_);
        // Shared because std::function needs a callable that can be copied and QPromise can only
        // be moved. The callback's copy also keeps the promise alive after this method returns
        // with the picker still open.
        auto chosen = std::make_shared<QPromise<std::optional<RestaurantTableEntity>>>();
        chosen->start();
        pickRestaurantTable(container_.read(appThemeProvider), view_, active, t.selectTable(),
                            t.selectTableDescription(), t.cancel(),
                            [chosen](std::optional<RestaurantTableEntity> table) {
                                chosen->addResult(std::move(table));
                                chosen->finish();
                            });
        return chosen->future();
    }

    // Lines, discount, service charge and tax all come from the cart read in start(), so the
    // amounts belong to the same lines.
    OpenOrderRequest request(const RestaurantTableEntity& table) const {
        OpenOrderRequest request;
        request.enforceStock = business_.blockSaleWhenOutOfStock;
        request.businessId = business_.id;
        request.lines = cart_.lines();
        request.tableName = table.name;
        request.tableNumber = table.tableNumber;
        request.discount = cart_.effectiveDiscount(business_);
        request.serviceCharge = cart_.computedServiceCharge(business_);
        request.tax = cart_.computedTax(business_);
        // Without a signed-in staff member the user id keeps its default.
        if (staff_) request.userId = staff_->id;
        return request;
    }

    CartState cart_;
    std::optional<StaffEntity> staff_;
};

}  // namespace

// The business is copied into the road, so the caller's object may go after this call. The
// container is held by reference and must outlive the road.
QFuture<void> submitOpenRestaurantOrder(QWidget* registerView, ProviderContainer& container,
                                        const BusinessEntity& business) {
    return startRegisterRoad(std::make_shared<OpenOrderRoad>(registerView, container, business),
                             QStringLiteral("Order could not start"));
}
