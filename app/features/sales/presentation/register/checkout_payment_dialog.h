#pragma once

#include <QDialog>
#include <QFuture>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/state/provider_container.h"
#include "features/business/domain/entities/business_entity.h"
#include "features/customers/domain/entities/customer_entity.h"
#include "features/sales/domain/cart/cart_state.h"
#include "features/sales/domain/cart/checkout_payment.h"
#include "shared/app_icon.h"

class CheckoutCreditSection;
class CheckoutMethodGrid;
class SplitPaymentEditor;
class CheckoutToggleCard;
class CustomerSelectorRow;
class QLabel;
class QPushButton;
class QToolButton;
class QScrollArea;
class QStackedWidget;

// The checkout's payment dialog: the amount due, the customer, one method, a split over
// several methods, or a credit sale with an optional part payment. It writes nothing; it
// closes with the result, or with none when the cashier backs out.
class CheckoutPaymentDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 480;
    static constexpr int kMinWidth = 420;
    static constexpr int kPreferredHeight = 640;
    // Where the dialog sits over a window of the given geometry.
    static QRect placementIn(const QRect& window);

    CheckoutPaymentDialog(ProviderContainer& container, BusinessEntity business,
                          QStringList paymentMethods, const CartState& cart, QWidget* parent);

    const std::optional<CheckoutPaymentResult>& result() const { return result_; }

    double total() const { return total_; }
    const QString& selectedMethod() const { return selectedMethod_; }
    const std::vector<CartPaymentSplit>& splits() const { return splits_; }
    bool isSplitEnabled() const { return splitEnabled_; }
    bool isCreditSale() const { return creditSale_; }
    double paidAmount() const { return paidAmount_; }
    const QString& creditPayMethod() const { return creditPayMethod_; }
    const std::optional<CustomerEntity>& selectedCustomer() const { return selectedCustomer_; }
    bool canSubmit() const;

    // The actions behind the controls, for the views and their tests.
    void selectMethod(const QString& name);
    void setSplitEnabled(bool on);
    void setSplitMethod(size_t index, const QString& name);
    void setSplitAmount(size_t index, double amount);
    void addSplitLine();
    void removeSplitLine(size_t index);
    void balanceLastToTotal();
    void onCreditSaleToggled(bool on);
    void setCustomer(std::optional<CustomerEntity> customer);
    void setPaidAmount(double amount);
    void setCreditPayMethod(const QString& name);
    void submit();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    bool canSplit() const { return methods_.size() >= 2; }
    bool hasNamedCustomer() const { return selectedCustomer_ && !selectedCustomer_->isWalkIn; }
    void buildBody();
    // Shows the state in the controls made by buildBody.
    void showState();
    void editSplitAmount(size_t index);
    void editPaidAmount();

    ProviderContainer& container_;
    BusinessEntity business_;
    QStringList methods_;
    double total_ = 0;
    QString selectedMethod_;
    bool splitEnabled_ = false;
    std::vector<CartPaymentSplit> splits_;
    std::optional<CustomerEntity> selectedCustomer_;
    bool creditSale_ = false;
    double paidAmount_ = 0;
    QString creditPayMethod_;
    std::optional<CheckoutPaymentResult> result_;

    QLabel* caption_ = nullptr;
    QToolButton* close_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    CustomerSelectorRow* customerRow_ = nullptr;
    QStackedWidget* modes_ = nullptr;
    CheckoutMethodGrid* methodGrid_ = nullptr;
    SplitPaymentEditor* splitEditor_ = nullptr;
    CheckoutCreditSection* creditSection_ = nullptr;
    CheckoutToggleCard* splitToggle_ = nullptr;
    CheckoutToggleCard* creditToggle_ = nullptr;
    QPushButton* submit_ = nullptr;
};

// Opens the dialog over `context`'s window and completes with its result.
QFuture<std::optional<CheckoutPaymentResult>> showCheckoutPaymentDialog(
    QWidget* context, ProviderContainer& container, const BusinessEntity& business,
    const QStringList& paymentMethods, const CartState& cart);

// The icon of a payment method, from words in its name.
AppIcon paymentMethodGlyph(const QString& name);
