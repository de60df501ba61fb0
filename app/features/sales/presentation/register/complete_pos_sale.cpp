#include "features/sales/presentation/register/complete_pos_sale.h"

#include <QWidget>
#include <memory>

#include "core/diagnostics/crash_logger.h"
#include "core/diagnostics/user_facing_error_text.h"
#include "core/printing/receipt_data.h"
#include "core/providers/app_config_provider.h"
#include "core/providers/clock_provider.h"
#include "core/utils/money_minor_units.h"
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

namespace {

class SaleRoad : public RegisterRoad<SaleRoad> {
public:
    using RegisterRoad::RegisterRoad;

    void start() {
        cart_ = container_.read(posCartProvider);
        if (cart_.isEmpty()) return;
        discount_ = cart_.effectiveDiscount(business_);
        staff_ = container_.read(authSessionProvider);
        if (business_.blockSaleWhenOutOfStock) {
            checkStock();
        } else {
            loadPaymentMethods();
        }
    }

private:
    friend class RegisterRoad<SaleRoad>;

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
        CrashLogger::recordError(error, QString(),
                                 QStringLiteral("Sale stored; receipt could not be prepared"));
        if (!onScreen()) return;
        AppSnackBar::warning(view_, container_,
                             registerTexts(view_).saleSavedPrintReceiptFromHistory());
    }

    // One read of every line's product; the dialog opens only when the stock covers all.
    void checkStock() {
        auto service = container_.read(saleCompletionServiceProvider);
        then(service->checkStock(cart_.lines()), [this](const std::optional<StockShortage>& gap) {
            if (gap) {
                showStockShortage(*gap);
            } else {
                loadPaymentMethods();
            }
        });
    }

    void loadPaymentMethods() {
        auto methods = container_.read(paymentMethodRepositoryProvider);
        then(methods->listActiveForBusiness(business_.id),
             [this](const std::vector<PaymentMethodEntity>& active) {
                 QStringList names;
                 for (const PaymentMethodEntity& method : active) names << method.name;
                 if (names.isEmpty()) names = {QStringLiteral("cash"), QStringLiteral("card")};
                 openDialog(names);
             });
    }

    void openDialog(const QStringList& methods) {
        if (!onScreen()) return;
        then(showCheckoutPaymentDialog(view_, container_, business_, methods, cart_),
             [this](const std::optional<CheckoutPaymentResult>& result) {
                 if (result) store(*result);
             });
    }

    // The sale and its read-back are one job of the service.
    void store(const CheckoutPaymentResult& result) {
        result_ = result;
        std::optional<QString> userId;
        if (staff_) userId = staff_->id;
        auto service = container_.read(saleCompletionServiceProvider);
        then(service->completeSale({
                 .enforceStock = business_.blockSaleWhenOutOfStock,
                 .businessId = business_.id,
                 .customerId = result.customerId,
                 .lines = cart_.lines(),
                 .payments = result.payments,
                 .discount = discount_,
                 .paidAmount = result.paidAmount,
                 .serviceCharge = cart_.computedServiceCharge(business_),
                 .tax = cart_.computedTax(business_),
                 .saleType = result.saleType,
                 .userId = userId,
             }),
             [this](const CompletedSale& completed) {
                 stored_ = true;
                 saleId_ = completed.saleId;
                 // The sale is in the books: the cart goes now, before anything else can fail.
                 notifierOf(container_, posCartProvider).clear();
                 if (completed.readBackError) {
                     savedButNoReceipt(completed.readBackError);
                     return;
                 }
                 showReceipt(completed.stored);
             });
    }

    void showReceipt(const std::optional<StoredSale>& stored) {
        const AppLocalizations& t = registerTexts(view_);
        const AppConfig config = container_.read(appConfigProvider);
        const QString saleNumber = stored ? stored->sale.saleNumber : saleId_;
        const ReceiptData receipt =
            stored ? storedSaleReceipt(business_, *stored, t, config) : receiptFromCart(t, config);
        if (!onScreen()) return;
        then(showSaleReceiptSheet(view_, container_, receipt, saleNumber), [] {});
    }

    // Only when the stored sale could not be found again: what the register sent.
    ReceiptData receiptFromCart(const AppLocalizations& t, const AppConfig& config) const {
        QList<ReceiptLine> lines;
        for (const CartLine& line : cart_.lines()) {
            lines.append({line.name, int(line.quantity), line.unitPrice,
                          fromMinorUnits(line.lineTotalMinor())});
        }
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
