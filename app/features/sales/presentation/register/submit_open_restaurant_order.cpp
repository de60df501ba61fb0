#include "features/sales/presentation/register/submit_open_restaurant_order.h"

#include <QPointer>
#include <QPromise>
#include <QWidget>
#include <memory>

#include "core/diagnostics/crash_logger.h"
#include "core/errors/user_facing_error_text.h"
#include "core/utils/when_finished.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/sales/domain/cart/pos_cart.h"
#include "features/sales/presentation/register/register_ui.h"
#include "features/sales/presentation/register/restaurant_table_picker_dialog.h"
#include "features/sales/providers/sale_completion_service_provider.h"
#include "features/tables/providers/restaurant_table_repository_provider.h"
#include "l10n/app_localizations.h"
#include "shared/app_snack_bar.h"

namespace {

// One run of the road, held by its steps; the promise finishes when the last lets go.
class OpenOrderRoad : public std::enable_shared_from_this<OpenOrderRoad> {
public:
    OpenOrderRoad(QWidget* view, ProviderContainer& container, BusinessEntity business)
        : view_(view), container_(container), business_(std::move(business)) {
        promise_.start();
    }
    ~OpenOrderRoad() { promise_.finish(); }

    QFuture<void> future() { return promise_.future(); }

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
    bool onScreen() const { return !view_.isNull(); }

    template <class T, class F>
    void then(QFuture<T> future, F step) {
        auto self = shared_from_this();
        whenFinished(future, container_.context(), [self, step](QFuture<T> done) mutable {
            try {
                if constexpr (std::is_void_v<T>) {
                    done.waitForFinished();
                    step();
                } else {
                    step(done.result());
                }
            } catch (...) {
                self->fail(std::current_exception());
            }
        });
    }

    void fail(std::exception_ptr error) {
        const QString text =
            loggedUserFacingErrorText(error, QStringLiteral("Order could not be sent"));
        if (!onScreen()) return;
        AppSnackBar::error(view_, registerTexts(view_).unexpectedError(text));
    }

    void pick(const std::vector<RestaurantTableEntity>& active) {
        if (!onScreen()) return;
        const AppLocalizations& t = registerTexts(view_);
        if (active.empty()) {
            AppSnackBar::warning(view_, t.addTableBeforeOrder());
            return;
        }
        auto self = shared_from_this();
        pickRestaurantTable(view_, active, t.selectTable(), t.selectTableDescription(), t.cancel(),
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
            if (!gap) {
                store();
                return;
            }
            if (!onScreen()) return;
            const AppLocalizations& t = registerTexts(view_);
            AppSnackBar::error(view_, gap->inStock ? t.notEnoughStockForProduct(
                                                         gap->name, *gap->inStock, gap->wanted)
                                                   : t.productNoLongerAvailable(gap->name));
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
            AppSnackBar::success(view_, registerTexts(view_).orderSentToKitchen(
                                            order.saleNumber.value_or(order.orderId)));
        });
    }

    QPointer<QWidget> view_;
    ProviderContainer& container_;
    BusinessEntity business_;
    QPromise<void> promise_;
    CartState cart_;
    std::optional<StaffEntity> staff_;
    RestaurantTableEntity table_;
};

}  // namespace

QFuture<void> submitOpenRestaurantOrder(QWidget* registerView, ProviderContainer& container,
                                        const BusinessEntity& business) {
    auto road = std::make_shared<OpenOrderRoad>(registerView, container, business);
    QFuture<void> future = road->future();
    try {
        road->start();
    } catch (...) {
        CrashLogger::recordError(std::current_exception(), QString(),
                                 QStringLiteral("Order could not start"));
    }
    return future;
}
