#include "features/sales/presentation/register/submit_open_restaurant_order.h"

#include <QWidget>
#include <memory>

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
#include "ui/theme/app_theme_provider.h"

namespace {

class OpenOrderRoad : public RegisterRoad<OpenOrderRoad> {
public:
    using RegisterRoad::RegisterRoad;

    void start() {
        // The order is made from the cart as it stands now.
        cart_ = container_.read(posCartProvider);
        if (cart_.isEmpty()) return;
        staff_ = container_.read(authSessionProvider);
        auto tables = container_.read(restaurantTableRepositoryProvider);
        then(tables->ensureDefaults(business_.id), [this, tables] {
            then(tables->listActive(business_.id),
                 [this](const std::vector<RestaurantTableEntity>& active) { pick(active); });
        });
    }

private:
    friend class RegisterRoad<OpenOrderRoad>;

    void fail(std::exception_ptr error) {
        const QString text =
            loggedUserFacingErrorText(error, QStringLiteral("Order could not be sent"));
        if (!onScreen()) return;
        AppSnackBar::error(view_, container_, registerTexts(view_).unexpectedError(text));
    }

    void pick(const std::vector<RestaurantTableEntity>& active) {
        if (!onScreen()) return;
        const AppLocalizations& t = registerTexts(view_);
        if (active.empty()) {
            AppSnackBar::warning(view_, container_, t.addTableBeforeOrder());
            return;
        }
        auto self = shared_from_this();
        pickRestaurantTable(container_.read(appThemeProvider), view_, active, t.selectTable(),
                            t.selectTableDescription(), t.cancel(),
                            [self](std::optional<RestaurantTableEntity> table) {
                                if (!table || !self->onScreen()) return;
                                self->table_ = *table;
                                self->checkStock();
                            });
    }

    void checkStock() {
        if (!business_.blockSaleWhenOutOfStock) {
            store();
            return;
        }
        auto service = container_.read(saleCompletionServiceProvider);
        then(service->checkStock(cart_.lines()), [this](const std::optional<StockShortage>& gap) {
            if (gap) {
                showStockShortage(*gap);
            } else {
                store();
            }
        });
    }

    void store() {
        OpenOrderRequest request;
        request.enforceStock = business_.blockSaleWhenOutOfStock;
        request.businessId = business_.id;
        request.lines = cart_.lines();
        request.tableName = table_.name;
        request.tableNumber = table_.tableNumber;
        request.discount = cart_.effectiveDiscount(business_);
        request.serviceCharge = cart_.computedServiceCharge(business_);
        request.tax = cart_.computedTax(business_);
        if (staff_) request.userId = staff_->id;
        auto service = container_.read(saleCompletionServiceProvider);
        then(service->createOpenOrder(std::move(request)), [this](const SubmittedOrder& order) {
            notifierOf(container_, posCartProvider).clear();
            if (!onScreen()) return;
            AppSnackBar::success(
                view_, container_,
                registerTexts(view_).orderSentToKitchen(order.saleNumber.value_or(order.orderId)));
        });
    }

    CartState cart_;
    std::optional<StaffEntity> staff_;
    RestaurantTableEntity table_;
};

}  // namespace

QFuture<void> submitOpenRestaurantOrder(QWidget* registerView, ProviderContainer& container,
                                        const BusinessEntity& business) {
    return startRegisterRoad(std::make_shared<OpenOrderRoad>(registerView, container, business),
                             QStringLiteral("Order could not start"));
}
