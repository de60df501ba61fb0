/*
 * Takes the payment for a cart in one of three modes: a single method, a split over several lines,
 * or a credit sale to a named customer. Callbacks from the child widgets end in setters that
 * change the dialog's fields and then call showState, which redraws the widgets from those fields.
 * submit turns the active mode's fields into result_ and accepts the dialog.
 * showCheckoutPaymentDialog wraps this in a future that yields the result, or nullopt when the
 * dialog closes any other way.
 */
#include "features/sales/presentation/register/checkout_payment_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/providers/clock_provider.h"
#include "core/utils/money_format.h"
#include "core/utils/money_minor_units.h"
#include "core/utils/when_finished.h"
#include "features/customers/providers/customer_repository_provider.h"
#include "features/customers/providers/customers_stream_provider.h"
#include "features/payments/domain/payment_method_name.h"
#include "features/sales/domain/cart/amount_text.h"
#include "features/sales/presentation/register/amount_input_dialog.h"
#include "features/sales/presentation/register/checkout_credit_section.h"
#include "features/sales/presentation/register/checkout_method_grid.h"
#include "features/sales/presentation/register/checkout_toggle_card.h"
#include "features/sales/presentation/register/customer_selection.h"
#include "features/sales/presentation/register/register_ui.h"
#include "features/sales/presentation/split_payment_editor.h"
#include "l10n/app_localizations.h"
#include "shared/app_label.h"
#include "shared/button_label.h"
#include "shared/layout_start_text.h"
#include "shared/outside_tap_dismiss.h"
#include "shared/stack_pages.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

// Matches words anywhere in the lowercased name, and the first matching group wins. "Bank
// Transfer" gets the bank icon, but "credit transfer" gets the card icon because cards are tested
// before transfers. Keep this order when adding words.
AppIcon paymentMethodGlyph(const QString& name) {
    const QString lower = name.toLower();
    auto has = [&](std::initializer_list<const char*> words) {
        return std::any_of(words.begin(), words.end(),
                           [&](const char* w) { return lower.contains(QLatin1String(w)); });
    };
    if (has({"cash"})) return AppIcon::payments;
    if (has({"card", "credit", "debit"})) return AppIcon::creditCard;
    if (has({"transfer", "bank"})) return AppIcon::accountBalance;
    if (has({"mobile", "momo", "phone"})) return AppIcon::smartphone;
    if (has({"pos", "terminal"})) return AppIcon::pointOfSale;
    if (has({"cheque", "check"})) return AppIcon::description;
    return AppIcon::payment;
}

CheckoutPaymentDialog::CheckoutPaymentDialog(ProviderContainer& container, BusinessEntity business,
                                             QStringList paymentMethods, const CartState& cart,
                                             QWidget* parent)
    : QDialog(parent),
      container_(container),
      business_(std::move(business)),
      methods_(std::move(paymentMethods)) {
    setObjectName(QStringLiteral("checkoutPaymentDialog"));
    // This must come before the uses of methods_ below: first() needs a non-empty list, both here
    // and later in addSplitLine.
    if (methods_.isEmpty()) methods_ = {QStringLiteral("cash"), QStringLiteral("card")};
    // The total is computed once and the cart is not kept, so later changes to the cart do not
    // reach an open dialog.
    total_ = cart.finalTotal(business_);
    selectedMethod_ = checkout::initialSelectedMethod(methods_);
    // The split lines are prepared even though the dialog may never enter split mode, so switching
    // it on has lines to show at once.
    splits_ = checkout::initialSplits(total_, selectedMethod_, methods_);
    creditPayMethod_ = methods_.first();

    const AppTheme theme = container_.read(appThemeProvider);
    const AppColorScheme& p = theme.colorScheme;
    setMaximumWidth(kMaxWidth);
    setMinimumWidth(kMinWidth);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 12);

    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("checkoutHeader"));
    header->setStyleSheet(
        QStringLiteral("#checkoutHeader { background: %1; }").arg(p.primaryContainer.name()));
    auto* headerLayout = new QHBoxLayout(header);
    auto* headerTexts = new QVBoxLayout;
    // Caption and amount at the start side, the close button at the end, in either direction.
    caption_ = makeLabel(QString(), theme.textTheme.labelLarge, header, p.onPrimaryContainer);
    caption_->setObjectName(QStringLiteral("checkoutCaption"));
    alignByLayoutDirection(caption_);
    headerTexts->addWidget(caption_);
    QLabel* totalLabel = makeLabel(formatMoney(business_.currency, total_),
                                   theme.textTheme.headlineMedium, header, p.onPrimaryContainer);
    totalLabel->setObjectName(QStringLiteral("checkoutTotal"));
    alignByLayoutDirection(totalLabel);
    headerTexts->addWidget(totalLabel);
    headerLayout->addLayout(headerTexts, 1);
    close_ = makeIconButton(AppIcon::close, QString(), p.onPrimaryContainer, 22, header);
    close_->setObjectName(QStringLiteral("checkoutClose"));
    connect(close_, &QToolButton::clicked, this, &QDialog::reject);
    headerLayout->addWidget(close_, 0, Qt::AlignTop);
    root->addWidget(header);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    root->addWidget(scroll_, 1);
    buildBody();

    submit_ = new QPushButton(this);
    submit_->setObjectName(QStringLiteral("checkoutSubmit"));
    submit_->setMinimumHeight(48);
    setButtonVariant(submit_, AppButtonVariant::filled);
    // Enter completes the sale from wherever the focus is, as the button does.
    submit_->setDefault(true);
    connect(submit_, &QPushButton::clicked, this, &CheckoutPaymentDialog::submit);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 0, 16, 0);
    footer->addWidget(submit_);
    root->addLayout(footer);
    onLanguageChanged(this, [this] { retranslate(); });
    // This runs last among the building steps because it ends in showState, which touches the
    // body's widgets and submit_.
    retranslate();
    resize(460, kPreferredHeight);
}

// Sets the texts owned by the dialog and the captions that stay fixed within the pages. The final
// showState renews the texts that depend on state, such as the toggles and the submit button.
void CheckoutPaymentDialog::retranslate() {
    const AppLocalizations& t = registerTexts(this);
    setWindowTitle(t.choosePayment());
    caption_->setText(t.choosePayment());
    close_->setToolTip(t.close());
    close_->setAccessibleName(t.close());
    splitEditor_->retranslate();
    creditSection_->retranslate();
    showState();
}

// The result is in the same coordinates as the given window; showEvent passes global ones.
QRect CheckoutPaymentDialog::placementIn(const QRect& window) {
    // Centred over the window, kept 40 px from its sides and 24 px from its top and bottom,
    // as wide as allowed up to kMaxWidth and as high as allowed up to kPreferredHeight.
    const int width = std::max(0, std::min(kMaxWidth, window.width() - 2 * 40));
    // The lower bound of 0 is for tiny windows: a height of 40 would otherwise give 40 - 48 = -8.
    const int height = std::max(0, std::min(kPreferredHeight, window.height() - 2 * 24));
    return QRect(window.x() + (window.width() - width) / 2,
                 window.y() + (window.height() - height) / 2, width, height);
}

void CheckoutPaymentDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The customer's name inside its sentence is set off only in a right-to-left layout.
    if (event->type() == QEvent::LayoutDirectionChange && creditSale_ && creditSection_) {
        creditSection_->showState(total_, paidAmount_, creditPayMethod_, selectedCustomer_);
    }
}

// Replaces the size set in the constructor with one fitted to the parent's window. Without a
// parent the constructor's size stays.
void CheckoutPaymentDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QWidget* host = parentWidget() ? parentWidget()->window() : nullptr) {
        const QRect area(host->mapToGlobal(QPoint(0, 0)), host->size());
        const QRect place = placementIn(area);
        // Qt does not size a widget below its minimum, so in a narrow window the minimum must drop
        // first or setGeometry would make the dialog wider than its place.
        setMinimumWidth(std::min(kMinWidth, place.width()));
        setGeometry(place);
    }
}

// Credit is tested first, in the same order as in submit and showState, so the three agree on
// which mode is active. A single payment has no condition of its own.
bool CheckoutPaymentDialog::canSubmit() const {
    if (creditSale_) return hasNamedCustomer();
    if (splitEnabled_) return checkout::splitValid(splits_, total_);
    return true;
}

void CheckoutPaymentDialog::selectMethod(const QString& name) {
    selectedMethod_ = name;
    showState();
}

// Only switching on can be refused. Switching off keeps splits_, so the same lines return when the
// split is enabled again.
void CheckoutPaymentDialog::setSplitEnabled(bool on) {
    if (on && !canSplit()) return;
    splitEnabled_ = on;
    showState();
}

// An index past the end is ignored. The line is replaced as a whole, carrying its amount over.
void CheckoutPaymentDialog::setSplitMethod(size_t index, const QString& name) {
    if (index >= splits_.size()) return;
    splits_[index] = {name, splits_[index].amount};
    showState();
}

void CheckoutPaymentDialog::setSplitAmount(size_t index, double amount) {
    if (index >= splits_.size()) return;
    splits_[index] = {splits_[index].methodName, amount};
    showState();
}

// The new line starts with the first method and an amount of 0, leaving the other lines as they
// are.
void CheckoutPaymentDialog::addSplitLine() {
    splits_.push_back({methods_.first(), 0});
    showState();
}

void CheckoutPaymentDialog::removeSplitLine(size_t index) {
    // The editor never holds fewer than two lines.
    if (splits_.size() < 3 || index >= splits_.size()) return;
    splits_.erase(splits_.begin() + std::ptrdiff_t(index));
    showState();
}

void CheckoutPaymentDialog::balanceLastToTotal() {
    // The checkout:: qualifier is needed: without it the name would find this method instead of
    // the function that takes the lines and the total.
    splits_ = checkout::balanceLastToTotal(splits_, total_);
    showState();
}

// Credit needs a named customer. If one is already selected the mode switches at once; otherwise
// the customer picker opens and the switch waits for its answer. Credit and split exclude each
// other, so each path that turns credit on turns split off. Turning credit off keeps the customer
// and the paid amount.
void CheckoutPaymentDialog::onCreditSaleToggled(bool on) {
    if (!on) {
        creditSale_ = false;
        showState();
        return;
    }
    if (hasNamedCustomer()) {
        creditSale_ = true;
        splitEnabled_ = false;
        showState();
        return;
    }
    const AsyncValue<std::vector<CustomerEntity>> customers =
        container_.read(customersForBusinessProvider(business_.id));
    std::vector<CustomerEntity> list;
    // If the customers have not loaded or failed to load, the picker still opens, with an empty
    // list.
    if (customers.hasValue() && !customers.hasError()) list = customers.value();
    QPointer<CheckoutPaymentDialog> guard(this);
    const AppTheme theme = container_.read(appThemeProvider);
    whenFinished(showCustomerPicker(theme, this, list, selectedCustomer_, business_.id,
                                    container_.read(customerRepositoryProvider),
                                    container_.read(clockProvider)),
                 this, [guard](QFuture<std::optional<CustomerEntity>> done) {
                     const std::optional<CustomerEntity> picked = done.result();
                     // The answer arrives later, so the dialog is checked before it is touched.
                     if (!guard) return;
                     // Cancelling or picking a walk-in customer leaves credit off and keeps the
                     // earlier selection.
                     if (picked && !picked->isWalkIn) {
                         guard->selectedCustomer_ = picked;
                         guard->creditSale_ = true;
                         guard->splitEnabled_ = false;
                     }
                     guard->showState();
                 });
    // Runs while the picker is still open and draws the toggle from creditSale_, which is still
    // false until a customer is picked.
    showState();
}

void CheckoutPaymentDialog::setCustomer(std::optional<CustomerEntity> customer) {
    selectedCustomer_ = std::move(customer);
    // Dropping the named customer during a credit sale ends that mode. Split was cleared when
    // credit began, so the dialog returns to the single method.
    if (creditSale_ && !hasNamedCustomer()) creditSale_ = false;
    showState();
}

// Keeps the payment between 0 and the total: with a total of 80, an entry of 100 is stored as 80
// and -5 as 0. A negative total makes both bounds 0.
void CheckoutPaymentDialog::setPaidAmount(double amount) {
    paidAmount_ = std::clamp(amount, 0.0, std::max(0.0, total_));
    showState();
}

void CheckoutPaymentDialog::setCreditPayMethod(const QString& name) {
    creditPayMethod_ = name;
    showState();
}

// Builds the result for the active mode and closes the dialog with Accepted. The conditions for
// credit and split are checked here again, independently of the button's enabled state.
void CheckoutPaymentDialog::submit() {
    if (creditSale_ && !hasNamedCustomer()) return;
    std::optional<QString> customerId;
    // hasNamedCustomer must be true only when selectedCustomer_ holds a value, since it is
    // dereferenced here. Without a named customer the sale carries no customer id.
    if (hasNamedCustomer()) customerId = selectedCustomer_->id;
    if (creditSale_) {
        result_ = checkout::creditResult(total_, paidAmount_, creditPayMethod_, customerId);
    } else if (splitEnabled_) {
        result_ = checkout::splitResult(splits_, total_, customerId);
        // No result for the split lines means the dialog stays open with its current state.
        if (!result_) return;
    } else {
        result_ = checkout::singleResult(selectedMethod_, total_, customerId);
    }
    // result_ must be set before this call, because accept emits finished and the handler in
    // showCheckoutPaymentDialog reads the result there.
    accept();
}

// Opens the amount dialog with the line's current amount and returns at once. The answer goes
// through setSplitAmount, which checks the index again because lines may have been removed
// meanwhile. No amount leaves the line unchanged.
void CheckoutPaymentDialog::editSplitAmount(size_t index) {
    if (index >= splits_.size()) return;
    QPointer<CheckoutPaymentDialog> guard(this);
    whenFinished(showAmountDialog(container_.read(appThemeProvider), this,
                                  &AppLocalizations::amount, splits_[index].amount),
                 this, [guard, index](QFuture<std::optional<double>> done) {
                     const std::optional<double> amount = done.result();
                     if (guard && amount) guard->setSplitAmount(index, *amount);
                 });
}

// The entered amount goes through setPaidAmount, so the limits of 0 and the total apply to it as
// well.
void CheckoutPaymentDialog::editPaidAmount() {
    QPointer<CheckoutPaymentDialog> guard(this);
    whenFinished(showAmountDialog(container_.read(appThemeProvider), this,
                                  &AppLocalizations::amountPaidNow, paidAmount_),
                 this, [guard](QFuture<std::optional<double>> done) {
                     const std::optional<double> amount = done.result();
                     if (guard && amount) guard->setPaidAmount(*amount);
                 });
}

// Creates the widgets without filling them in; the first showState does that. Any widget that
// showState or retranslate uses without a null check must be created here unconditionally.
void CheckoutPaymentDialog::buildBody() {
    // Parented from the start, so that what is built inside finds the app's language.
    auto* body = new QWidget(scroll_);
    body->setObjectName(QStringLiteral("checkoutBody"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    QPointer<CheckoutPaymentDialog> guard(this);
    const AppTheme theme = container_.read(appThemeProvider);
    customerRow_ = new CustomerSelectorRow(
        container_, business_.id, selectedCustomer_,
        [guard](std::optional<CustomerEntity> customer) {
            if (guard) guard->setCustomer(std::move(customer));
        },
        body);
    layout->addWidget(customerRow_);

    // The three modes are pages of one stack, and showState selects which of them is visible.
    modes_ = new QStackedWidget(body);
    methodGrid_ = new CheckoutMethodGrid(
        theme, methods_, [this](const QString& name) { selectMethod(name); }, modes_);
    modes_->addWidget(methodGrid_);
    splitEditor_ = new SplitPaymentEditor(
        theme, business_.currency, methods_,
        {.setMethod = [this](size_t i, const QString& name) { setSplitMethod(i, name); },
         .editAmount = [this](size_t i) { editSplitAmount(i); },
         .remove = [this](size_t i) { removeSplitLine(i); },
         .balance = [this] { balanceLastToTotal(); },
         .add = [this] { addSplitLine(); }},
        modes_);
    modes_->addWidget(splitEditor_);
    // Built even when the business does not allow credit sales, because retranslate always calls
    // it. Only the toggle that leads to it is optional.
    creditSection_ = new CheckoutCreditSection(
        theme, business_.currency, methods_, [this] { editPaidAmount(); },
        [this](const QString& name) { setCreditPayMethod(name); }, modes_);
    modes_->addWidget(creditSection_);
    layout->addWidget(modes_);

    splitToggle_ = new CheckoutToggleCard(
        theme, QStringLiteral("splitToggle"), AppIcon::callSplit,
        [this](bool on) { setSplitEnabled(on); }, body);
    layout->addWidget(splitToggle_);
    if (business_.allowCreditSales) {
        creditToggle_ = new CheckoutToggleCard(
            theme, QStringLiteral("creditToggle"), AppIcon::creditScore,
            [this](bool on) { onCreditSaleToggled(on); }, body);
        layout->addWidget(creditToggle_);
    }
    layout->addStretch();
    // Set after the layout is in place, as QScrollArea requires for the widget to be sized and
    // shown correctly.
    scroll_->setWidget(body);
}

// Redraws the dialog from its fields, so a setter needs only to change a field and call this. Only
// the page of the active mode is refreshed; the others may hold old values until their mode is
// entered.
void CheckoutPaymentDialog::showState() {
    const AppLocalizations& t = registerTexts(this);
    const AppColorScheme p = container_.read(appThemeProvider).colorScheme;
    customerRow_->setSelected(selectedCustomer_);
    QWidget* mode = creditSale_     ? static_cast<QWidget*>(creditSection_)
                    : splitEnabled_ ? static_cast<QWidget*>(splitEditor_)
                                    : static_cast<QWidget*>(methodGrid_);
    if (creditSale_) {
        creditSection_->showState(total_, paidAmount_, creditPayMethod_, selectedCustomer_);
    } else if (splitEnabled_) {
        splitEditor_->showState(splits_, PaymentSplitRules::forCheckout(total_));
    } else {
        methodGrid_->showState(selectedMethod_);
    }
    // The page is filled before it is brought up, so it does not appear with values from its last
    // use.
    showStackPage(modes_, mode);

    splitToggle_->setVisible(!creditSale_);
    // When a split is not possible the card is disabled and its second text tells the user why.
    splitToggle_->showState(t.splitPayment(),
                            canSplit() ? QString() : t.addAtLeastTwoPaymentMethods(), splitEnabled_,
                            canSplit());
    // The toggle exists only if the business allows credit sales.
    if (creditToggle_) creditToggle_->showState(t.creditSale(), QString(), creditSale_, true);

    submit_->setText(creditSale_ ? t.completeCreditSale() : t.completeSale());
    submit_->setIcon(appIcon(creditSale_ ? AppIcon::creditScore : AppIcon::check, p.onPrimary, 20));
    // Evaluated after every change, so correcting a split line or losing the customer updates the
    // button at once.
    submit_->setEnabled(canSubmit());
}

// Returns immediately; the caller gets the outcome through the future once the dialog has
// finished.
QFuture<std::optional<CheckoutPaymentResult>> showCheckoutPaymentDialog(
    QWidget* context, ProviderContainer& container, const BusinessEntity& business,
    const QStringList& paymentMethods, const CartState& cart) {
    // QPromise cannot be copied, so a shared pointer lets the lambda keep it alive after this
    // function returns.
    auto promise = std::make_shared<QPromise<std::optional<CheckoutPaymentResult>>>();
    promise->start();
    QFuture<std::optional<CheckoutPaymentResult>> future = promise->future();
    auto* dialog = new CheckoutPaymentDialog(container, business, paymentMethods, cart,
                                             context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // If the dialog is destroyed before it finishes, the lambda releases the last reference and
    // the promise cancels the future without a result.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, promise](int code) {
        // result() here is the dialog's own optional payment, not the integer code of QDialog. It
        // is copied into the promise while the dialog still exists, since WA_DeleteOnClose removes
        // the dialog afterwards.
        promise->addResult(code == QDialog::Accepted ? dialog->result() : std::nullopt);
        promise->finish();
    });
    showDismissibleDialog(dialog);
    return future;
}
