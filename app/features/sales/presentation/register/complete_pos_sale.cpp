/*
 * Takes the register's cart through checkout as one coroutine. start() copies the cart, the
 * discount and the signed-in staff into the object, and run() works from those copies, so the
 * receipt can still be built after the shared cart is cleared. The dialog's answer is kept in
 * result_, from which store() builds the sale request. Errors thrown in run() end in fail(), where
 * stored_ decides between two messages: the sale did not go through, or it did and only the
 * receipt is lacking.
 */
#include "features/sales/presentation/register/complete_pos_sale.h"

#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "core/diagnostics/crash_logger.h"
#include "core/diagnostics/user_facing_error_text.h"
#include "core/providers/app_config_provider.h"
#include "core/providers/clock_provider.h"
#include "core/utils/money_minor_units.h"
#include "core/utils/receipt_data.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/payments/domain/payment_method_name.h"
#include "features/payments/providers/payment_method_repository_provider.h"
#include "features/sales/domain/cart/pos_cart.h"
#include "features/sales/domain/receipt_formatter.h"
#include "features/sales/presentation/register/checkout_payment_dialog.h"
#include "features/sales/presentation/register/register_road.h"
#include "features/sales/presentation/register/register_ui.h"
#include "features/sales/presentation/sale_receipt_sheet.h"
#include "features/sales/presentation/stored_sale_receipt.h"
#include "features/sales/providers/sale_completion_service_provider.h"
#include "l10n/app_localizations.h"
#include "shared/app_snack_bar.h"
#include "shared/screen_awaits.h"

namespace {

// Holds what one checkout needs between its waits. The order matters: start() fills the snapshot,
// the dialog fills result_, and the completed sale sets stored_ and saleId_; store() and
// receiptFromCart() rely on the steps before them.
class SaleRoad : public RegisterRoad<SaleRoad> {
public:
    using RegisterRoad::RegisterRoad;

    // Returns false for an empty cart, before anything else is read. The discount is fixed here,
    // so the same figure goes to the stored sale and to a receipt made from the cart.
    bool start() {
        cart_ = container_.read(posCartProvider);
        if (cart_.isEmpty()) return false;
        discount_ = cart_.effectiveDiscount(business_);
        staff_ = container_.read(authSessionProvider);
        return true;
    }

    // The shared pointer is a by-value parameter, so it lives in the coroutine's frame and keeps
    // this object alive through the waits, even if the caller has let go of it.
    Task<void> run([[maybe_unused]] std::shared_ptr<SaleRoad> self) {
        try {
            // One read of every line's product; the dialog opens only when the stock covers all.
            if (business_.blockSaleWhenOutOfStock) {
                auto service = container_.read(saleCompletionServiceProvider);
                const std::optional<StockShortage> gap =
                    co_await onView(service->checkStock(cart_.lines()));
                // An empty answer means there is no shortage. Otherwise the road ends here with
                // the cart untouched, so the cashier can correct the quantities and check out
                // again.
                if (gap) {
                    showStockShortage(*gap);
                    co_return;
                }
            }
            auto methods = container_.read(paymentMethodRepositoryProvider);
            const std::vector<PaymentMethodEntity> active =
                co_await onView(methods->listActiveForBusiness(business_.id));
            QStringList names;
            for (const PaymentMethodEntity& method : active) names << method.name;
            // The dialog needs something to offer: a business with no active methods gets cash and
            // card, while one with a single active method gets just that one.
            if (names.isEmpty()) names = {QStringLiteral("cash"), QStringLiteral("card")};
            const std::optional<CheckoutPaymentResult> result = co_await onView(
                showCheckoutPaymentDialog(view_, container_, business_, names, cart_));
            // The cashier backed out of the dialog: nothing has been stored, and the cart stays as
            // it was.
            if (!result) co_return;
            result_ = *result;
            // Waited for whether or not anyone still sees the register: a stored sale always
            // takes the cart with it, and a refusal is always logged.
            QFuture<CompletedSale> storing = store();
            const BeyondScreen road(container_);
            const CompletedSale completed = co_await awaitBeyondScreen(storing, road);
            // Set directly after the wait, ahead of any step that could throw. From here on an
            // exception must be reported as a missing receipt, since telling the cashier that the
            // sale failed would invite ringing it up again.
            stored_ = true;
            saleId_ = completed.saleId;
            // The sale is in the books: the cart goes now, before anything else can fail.
            notifierOf(container_, posCartProvider).clear();
            if (completed.readBackError) {
                savedButNoReceipt(completed.readBackError);
                co_return;
            }
            const AppLocalizations& t = registerTexts(view_);
            const AppConfig config = container_.read(appConfigProvider);
            // Without a read-back error this can still be empty. The receipt is then made from the
            // cart snapshot, and the sale's id stands in for its number.
            const std::optional<StoredSale>& sale = completed.stored;
            const QString saleNumber = sale ? sale->sale.saleNumber : saleId_;
            const ReceiptData receipt =
                sale ? storedSaleReceipt(business_, *sale, t, config) : receiptFromCart(t, config);
            // Checked only now because storing the sale and clearing the cart must happen with or
            // without a screen, while the receipt sheet needs one to open over.
            if (!onScreen()) co_return;
            co_await onView(showSaleReceiptSheet(view_, container_, receipt, saleNumber));
        } catch (...) {
            fail(std::current_exception());
        }
    }

private:
    // Picks the message by whether the sale was stored. It runs inside the catch block of run(),
    // so it has to deal with the error itself and not throw it on.
    void fail(std::exception_ptr error) {
        if (stored_) {
            savedButNoReceipt(error);
            return;
        }
        // Logged whether or not anyone still sees the register: nothing was stored.
        const QString text =
            loggedUserFacingErrorText(error, QStringLiteral("Sale could not be completed"));
        if (!onScreen()) return;
        const AppLocalizations& t = registerTexts(view_);
        AppSnackBar::error(view_, container_, t.unexpectedError(text));
    }

    void savedButNoReceipt(std::exception_ptr error) {
        // Recorded before the screen check, so the error is kept even when there is no register
        // left to show the warning on.
        CrashLogger::recordError(error, QString(),
                                 QStringLiteral("Sale stored; receipt could not be prepared"));
        if (!onScreen()) return;
        AppSnackBar::warning(view_, container_,
                             registerTexts(view_).saleSavedPrintReceiptFromHistory());
    }

    // The sale and its read-back are one job of the service.
    QFuture<CompletedSale> store() {
        std::optional<QString> userId;
        if (staff_) userId = staff_->id;
        auto service = container_.read(saleCompletionServiceProvider);
        // Designated initializers must follow the order in which the struct declares its fields,
        // so a new field goes in at its declared place. The stock rule is sent along again because
        // time passes in the dialog between the first check and this call.
        return service->completeSale({
            .enforceStock = business_.blockSaleWhenOutOfStock,
            .businessId = business_.id,
            .customerId = result_.customerId,
            .lines = cart_.lines(),
            .payments = result_.payments,
            .discount = discount_,
            .paidAmount = result_.paidAmount,
            .serviceCharge = cart_.computedServiceCharge(business_),
            .tax = cart_.computedTax(business_),
            .saleType = result_.saleType,
            .userId = userId,
        });
    }

    // Only when the stored sale could not be found again: what the register sent.
    ReceiptData receiptFromCart(const AppLocalizations& t, const AppConfig& config) const {
        QList<ReceiptLine> lines;
        for (const CartLine& line : cart_.lines()) {
            // The line total is worked out in minor units and converted once for the receipt,
            // rather than multiplied again here from price and quantity.
            lines.append({line.name, int(line.quantity), line.unitPrice,
                          fromMinorUnits(line.lineTotalMinor())});
        }
        // Filled for a split only. With a single method it stays unset, and the method label
        // passed below names how the customer paid.
        std::optional<QList<ReceiptPaymentLine>> payments;
        if (result_.isSplit) {
            QList<ReceiptPaymentLine> out;
            for (const CartPaymentSplit& split : result_.splits) {
                out.append({localizedPaymentMethodName(t, split.methodName), split.amount});
            }
            payments = out;
        }
        std::optional<QString> cashier;
        if (staff_) cashier = staff_->displayName;
        // The time on this receipt is the moment it is put together, read from the clock provider,
        // and not a time taken from the stored sale.
        return ReceiptFormatter::fromSale(
            business_, saleId_, container_.read(clockProvider)->now(),
            ReceiptFormatter::localizedLabels(t, config), lines, payments,
            localizedPaymentMethodName(t, result_.methodLabel), cashier, result_.paidAmount, 0.0,
            discount_, cart_.computedServiceCharge(business_), cart_.computedTax(business_));
    }

    CartState cart_;
    double discount_ = 0;
    std::optional<StaffEntity> staff_;
    CheckoutPaymentResult result_;
    QString saleId_;
    bool stored_ = false;
};

}  // namespace

QFuture<void> completePosSale(QWidget* registerView, ProviderContainer& container,
                              const BusinessEntity& business) {
    return startRegisterRoad(std::make_shared<SaleRoad>(registerView, container, business),
                             QStringLiteral("Checkout could not start"));
}
