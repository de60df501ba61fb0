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
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/theme/app_style_roles.h"
#include "core/utils/money_format.h"
#include "core/utils/money_minor_units.h"
#include "core/utils/when_finished.h"
#include "features/customers/providers/customer_repository_provider.h"
#include "features/customers/providers/customers_stream_provider.h"
#include "features/payments/domain/payment_method_name.h"
#include "features/sales/domain/cart/amount_text.h"
#include "features/sales/presentation/register/amount_input_dialog.h"
#include "features/sales/presentation/register/customer_selection.h"
#include "features/sales/presentation/register/register_ui.h"
#include "l10n/app_localizations.h"
#include "shared/app_label.h"
#include "shared/button_label.h"

namespace {

// A frame that reports a click anywhere on it.
class ClickableFrame : public QFrame {
public:
    explicit ClickableFrame(std::function<void()> onClick, QWidget* parent)
        : QFrame(parent), onClick_(std::move(onClick)) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (onClick_ && rect().contains(event->position().toPoint())) onClick_();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> onClick_;
};

}  // namespace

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
    setModal(true);
    if (methods_.isEmpty()) methods_ = {QStringLiteral("cash"), QStringLiteral("card")};
    total_ = cart.finalTotal(business_);
    selectedMethod_ = checkout::initialSelectedMethod(methods_);
    splits_ = checkout::initialSplits(total_, selectedMethod_, methods_);
    creditPayMethod_ = methods_.first();

    const AppLocalizations& t = registerTexts(parent);
    const RegisterPalette p = registerPalette();
    setWindowTitle(t.choosePayment());
    setMaximumWidth(480);
    setMinimumWidth(420);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 12);

    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("checkoutHeader"));
    header->setStyleSheet(
        QStringLiteral("#checkoutHeader { background: %1; }").arg(p.primaryContainer.name()));
    auto* headerLayout = new QHBoxLayout(header);
    auto* headerTexts = new QVBoxLayout;
    headerTexts->addWidget(
        makeLabel(t.choosePayment(), registerTextTheme().labelLarge, header, p.onPrimaryContainer));
    QLabel* totalLabel =
        makeLabel(formatMoney(business_.currency, total_), registerTextTheme().headlineMedium,
                  header, p.onPrimaryContainer);
    totalLabel->setObjectName(QStringLiteral("checkoutTotal"));
    headerTexts->addWidget(totalLabel);
    headerLayout->addLayout(headerTexts, 1);
    QToolButton* close =
        makeIconButton(AppIcon::close, t.close(), p.onPrimaryContainer, 22, header);
    close->setObjectName(QStringLiteral("checkoutClose"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    headerLayout->addWidget(close, 0, Qt::AlignTop);
    root->addWidget(header);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    root->addWidget(scroll_, 1);

    submit_ = new QPushButton(this);
    submit_->setObjectName(QStringLiteral("checkoutSubmit"));
    submit_->setMinimumHeight(48);
    setButtonVariant(submit_, AppButtonVariant::filled);
    connect(submit_, &QPushButton::clicked, this, &CheckoutPaymentDialog::submit);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 0, 16, 0);
    footer->addWidget(submit_);
    root->addLayout(footer);
    rebuild();
    resize(460, 640);
}

bool CheckoutPaymentDialog::canSubmit() const {
    if (creditSale_) return hasNamedCustomer();
    if (splitEnabled_) return checkout::splitValid(splits_, total_);
    return true;
}

void CheckoutPaymentDialog::selectMethod(const QString& name) {
    selectedMethod_ = name;
    rebuild();
}

void CheckoutPaymentDialog::setSplitEnabled(bool on) {
    if (on && !canSplit()) return;
    splitEnabled_ = on;
    rebuild();
}

void CheckoutPaymentDialog::setSplitMethod(size_t index, const QString& name) {
    if (index >= splits_.size()) return;
    splits_[index] = {name, splits_[index].amount};
    rebuild();
}

void CheckoutPaymentDialog::setSplitAmount(size_t index, double amount) {
    if (index >= splits_.size()) return;
    splits_[index] = {splits_[index].methodName, amount};
    rebuild();
}

void CheckoutPaymentDialog::addSplitLine() {
    splits_.push_back({methods_.first(), 0});
    rebuild();
}

void CheckoutPaymentDialog::removeSplitLine(size_t index) {
    // The editor never holds fewer than two lines.
    if (splits_.size() < 3 || index >= splits_.size()) return;
    splits_.erase(splits_.begin() + std::ptrdiff_t(index));
    rebuild();
}

void CheckoutPaymentDialog::balanceLastToTotal() {
    splits_ = checkout::balanceLastToTotal(splits_, total_);
    rebuild();
}

void CheckoutPaymentDialog::onCreditSaleToggled(bool on) {
    if (!on) {
        creditSale_ = false;
        rebuild();
        return;
    }
    if (hasNamedCustomer()) {
        creditSale_ = true;
        splitEnabled_ = false;
        rebuild();
        return;
    }
    const AsyncValue<std::vector<CustomerEntity>> customers =
        container_.read(customersForBusinessProvider(business_.id));
    std::vector<CustomerEntity> list;
    if (customers.hasValue() && !customers.hasError()) list = customers.value();
    QPointer<CheckoutPaymentDialog> guard(this);
    whenFinished(showCustomerPicker(this, list, selectedCustomer_, business_.id,
                                    container_.read(customerRepositoryProvider)),
                 this, [guard](QFuture<std::optional<CustomerEntity>> done) {
                     const std::optional<CustomerEntity> picked = done.result();
                     if (!guard) return;
                     if (picked && !picked->isWalkIn) {
                         guard->selectedCustomer_ = picked;
                         guard->creditSale_ = true;
                         guard->splitEnabled_ = false;
                     }
                     guard->rebuild();
                 });
    rebuild();
}

void CheckoutPaymentDialog::setCustomer(std::optional<CustomerEntity> customer) {
    selectedCustomer_ = std::move(customer);
    if (creditSale_ && !hasNamedCustomer()) creditSale_ = false;
    rebuild();
}

void CheckoutPaymentDialog::setPaidAmount(double amount) {
    paidAmount_ = std::clamp(amount, 0.0, std::max(0.0, total_));
    rebuild();
}

void CheckoutPaymentDialog::setCreditPayMethod(const QString& name) {
    creditPayMethod_ = name;
    rebuild();
}

void CheckoutPaymentDialog::submit() {
    if (creditSale_ && !hasNamedCustomer()) return;
    std::optional<QString> customerId;
    if (hasNamedCustomer()) customerId = selectedCustomer_->id;
    if (creditSale_) {
        result_ = checkout::creditResult(total_, paidAmount_, creditPayMethod_, customerId);
    } else if (splitEnabled_) {
        result_ = checkout::splitResult(splits_, total_, customerId);
        if (!result_) return;
    } else {
        result_ = checkout::singleResult(selectedMethod_, total_, customerId);
    }
    accept();
}

void CheckoutPaymentDialog::editSplitAmount(size_t index) {
    if (index >= splits_.size()) return;
    QPointer<CheckoutPaymentDialog> guard(this);
    whenFinished(showAmountDialog(this, registerTexts(this).amount(), splits_[index].amount), this,
                 [guard, index](QFuture<std::optional<double>> done) {
                     const std::optional<double> amount = done.result();
                     if (guard && amount) guard->setSplitAmount(index, *amount);
                 });
}

void CheckoutPaymentDialog::editPaidAmount() {
    QPointer<CheckoutPaymentDialog> guard(this);
    whenFinished(showAmountDialog(this, registerTexts(this).amountPaidNow(), paidAmount_), this,
                 [guard](QFuture<std::optional<double>> done) {
                     const std::optional<double> amount = done.result();
                     if (guard && amount) guard->setPaidAmount(*amount);
                 });
}

QWidget* CheckoutPaymentDialog::buildToggle(const QString& name, AppIcon glyph,
                                            const QString& title, const QString& subtitle,
                                            bool value, bool enabled,
                                            std::function<void(bool)> onChange, QWidget* parent) {
    const RegisterPalette p = registerPalette();
    auto* frame =
        new ClickableFrame(enabled ? std::function<void()>([onChange, value] { onChange(!value); })
                                   : std::function<void()>(),
                           parent);
    frame->setObjectName(name);
    markAsCard(frame);
    auto* layout = new QHBoxLayout(frame);
    auto* icon = new QLabel(frame);
    icon->setPixmap(appIcon(glyph, value ? p.primary : p.onSurfaceVariant, 22).pixmap(22, 22));
    layout->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->addWidget(makeLabel(title, registerTextTheme().titleSmall, frame, QColor()));
    if (!subtitle.isEmpty()) {
        QLabel* sub = makeLabel(subtitle, registerTextTheme().bodySmall, frame, p.onSurfaceVariant);
        sub->setObjectName(name + QStringLiteral("Hint"));
        sub->setWordWrap(true);
        texts->addWidget(sub);
    }
    layout->addLayout(texts, 1);
    auto* box = new QCheckBox(frame);
    box->setObjectName(name + QStringLiteral("Switch"));
    box->setChecked(value);
    box->setEnabled(enabled);
    box->setAccessibleName(title);
    connect(box, &QCheckBox::clicked, frame, [onChange](bool checked) { onChange(checked); });
    layout->addWidget(box);
    frame->setEnabled(enabled);
    return frame;
}

QWidget* CheckoutPaymentDialog::buildMethodGrid(QWidget* parent) {
    const AppLocalizations& t = registerTexts(this);
    const RegisterPalette p = registerPalette();
    auto* grid = new QWidget(parent);
    grid->setObjectName(QStringLiteral("methodGrid"));
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (int i = 0; i < methods_.size(); ++i) {
        const QString name = methods_[i];
        const bool selected = name == selectedMethod_;
        QString label = buttonLabel(localizedPaymentMethodName(t, name));
        if (selected) label += QStringLiteral("  ✓");
        auto* tile = new QPushButton(
            appIcon(paymentMethodGlyph(name), selected ? p.primary : p.onSurfaceVariant, 22), label,
            grid);
        tile->setObjectName(QStringLiteral("methodTile"));
        tile->setProperty("methodName", name);
        tile->setProperty("selected", selected);
        tile->setMinimumHeight(52);
        // Outlined underneath, so that neither state takes the filled look of a plain button.
        setButtonVariant(tile, AppButtonVariant::outlined);
        tile->setStyleSheet(
            selected
                ? QStringLiteral("QPushButton { border: 2px solid %1; border-radius: 12px; "
                                 "font-weight: 700; background: %2; color: %3; }")
                      .arg(p.primary.name(), p.primaryContainer.name(), p.onPrimaryContainer.name())
                : QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 12px; "
                                 "color: %2; }")
                      .arg(p.outlineVariant.name(), p.onSurface.name()));
        connect(tile, &QPushButton::clicked, this, [this, name] { selectMethod(name); });
        layout->addWidget(tile, i / 2, i % 2);
    }
    return grid;
}

QWidget* CheckoutPaymentDialog::buildSplitEditor(QWidget* parent) {
    const AppLocalizations& t = registerTexts(this);
    const RegisterPalette p = registerPalette();
    auto* editor = new QWidget(parent);
    editor->setObjectName(QStringLiteral("splitEditor"));
    auto* layout = new QVBoxLayout(editor);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* statusRow = new QHBoxLayout;
    const bool valid = checkout::splitValid(splits_, total_);
    QLabel* status =
        makeLabel(valid ? t.splitAmountsMatchTotal()
                        : t.differenceAmount(formatMoney(
                              business_.currency, checkout::splitDifference(splits_, total_))),
                  registerTextTheme().titleSmall, editor, valid ? p.primary : p.error);
    status->setObjectName(QStringLiteral("splitStatus"));
    statusRow->addWidget(status, 1);
    auto* balance = new QPushButton(appIcon(AppIcon::accountBalanceWallet, p.primary, 18),
                                    t.balanceLastLineToTotal(), editor);
    balance->setObjectName(QStringLiteral("splitBalance"));
    setButtonVariant(balance, AppButtonVariant::text);
    connect(balance, &QPushButton::clicked, this, &CheckoutPaymentDialog::balanceLastToTotal);
    statusRow->addWidget(balance);
    layout->addLayout(statusRow);
    for (size_t i = 0; i < splits_.size(); ++i) {
        auto* card = new QFrame(editor);
        card->setObjectName(QStringLiteral("splitLine"));
        markAsCard(card);
        auto* row = new QHBoxLayout(card);
        auto* method = new QComboBox(card);
        method->setObjectName(QStringLiteral("splitMethod"));
        for (const QString& name : methods_) {
            method->addItem(localizedPaymentMethodName(t, name), name);
        }
        method->setCurrentIndex(int(methods_.indexOf(splits_[i].methodName)));
        connect(method, &QComboBox::activated, this, [this, i, method](int index) {
            setSplitMethod(i, method->itemData(index).toString());
        });
        row->addWidget(method, 1);
        auto* amount = new QPushButton(formatMoney(business_.currency, splits_[i].amount), card);
        amount->setObjectName(QStringLiteral("splitAmount"));
        setButtonVariant(amount, AppButtonVariant::tonal);
        connect(amount, &QPushButton::clicked, this, [this, i] { editSplitAmount(i); });
        row->addWidget(amount);
        if (splits_.size() >= 3) {
            QToolButton* remove = makeIconButton(AppIcon::close, t.remove(), p.error, 18, card);
            remove->setObjectName(QStringLiteral("splitRemove"));
            connect(remove, &QToolButton::clicked, this, [this, i] { removeSplitLine(i); });
            row->addWidget(remove);
        }
        layout->addWidget(card);
    }
    auto* add = new QPushButton(appIcon(AppIcon::add, p.primary, 18), t.addSplitLine(), editor);
    add->setObjectName(QStringLiteral("splitAdd"));
    setButtonVariant(add, AppButtonVariant::text);
    connect(add, &QPushButton::clicked, this, &CheckoutPaymentDialog::addSplitLine);
    layout->addWidget(add, 0, Qt::AlignLeft);
    return editor;
}

QWidget* CheckoutPaymentDialog::buildCreditSection(QWidget* parent) {
    const AppLocalizations& t = registerTexts(this);
    const RegisterPalette p = registerPalette();
    const QString& currency = business_.currency;
    const double shownPaid = std::clamp(paidAmount_, 0.0, std::max(0.0, total_));
    const double balance = roundToCents(total_ - shownPaid);
    auto* section = new QFrame(parent);
    section->setObjectName(QStringLiteral("creditSection"));
    markAsCard(section);
    auto* layout = new QVBoxLayout(section);
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(section);
    icon->setPixmap(appIcon(AppIcon::creditScore, p.primary, 22).pixmap(22, 22));
    head->addWidget(icon);
    QLabel* who = makeLabel(
        t.creditSaleForCustomer(selectedCustomer_ ? selectedCustomer_->name : t.walkInCustomer()),
        registerTextTheme().titleSmall, section, QColor());
    who->setObjectName(QStringLiteral("creditCustomer"));
    head->addWidget(who, 1);
    QString chip;
    QColor chipColor;
    if (paidAmount_ <= 0) {
        chip = t.unpaid();
        chipColor = p.error;
    } else if (paidAmount_ >= total_) {
        chip = t.paidInFull();
        chipColor = p.primary;
    } else {
        chip = t.partial();
        chipColor = p.onSurfaceVariant;
    }
    QLabel* chipLabel = makeLabel(chip, registerTextTheme().labelMedium, section, chipColor);
    chipLabel->setObjectName(QStringLiteral("creditStatusChip"));
    head->addWidget(chipLabel);
    layout->addLayout(head);

    auto row = [&](const QString& label, const QString& value, const QString& valueName,
                   const QColor& color, QPushButton* button) {
        auto* line = new QHBoxLayout;
        line->addWidget(makeLabel(label, registerTextTheme().bodyMedium, section, QColor()), 1);
        if (button) line->addWidget(button);
        QLabel* v = makeLabel(value, registerTextTheme().titleSmall, section, color);
        v->setObjectName(valueName);
        line->addWidget(v);
        layout->addLayout(line);
    };
    row(t.total(), formatMoney(currency, total_), QStringLiteral("creditTotalValue"), QColor(),
        nullptr);
    auto* edit = new QPushButton(t.edit(), section);
    edit->setObjectName(QStringLiteral("creditPaidEdit"));
    setButtonVariant(edit, AppButtonVariant::tonal);
    connect(edit, &QPushButton::clicked, this, &CheckoutPaymentDialog::editPaidAmount);
    row(t.paidNow(), formatMoney(currency, shownPaid), QStringLiteral("creditPaidValue"), QColor(),
        edit);
    if (balance > 0.005) {
        auto* divider = new QFrame(section);
        markAsDivider(divider);
        divider->setFixedHeight(1);
        layout->addWidget(divider);
        row(t.creditBalance(), formatMoney(currency, balance), QStringLiteral("creditBalanceValue"),
            p.error, nullptr);
    }
    if (paidAmount_ > 0 && paidAmount_ < total_) {
        auto* line = new QHBoxLayout;
        line->addWidget(makeLabel(t.payVia(), registerTextTheme().bodyMedium, section, QColor()),
                        1);
        auto* via = new QComboBox(section);
        via->setObjectName(QStringLiteral("creditPayVia"));
        via->addItems(methods_);
        via->setCurrentIndex(int(methods_.indexOf(creditPayMethod_)));
        connect(via, &QComboBox::activated, this,
                [this, via](int index) { setCreditPayMethod(via->itemText(index)); });
        line->addWidget(via);
        layout->addLayout(line);
    }
    return section;
}

void CheckoutPaymentDialog::rebuild() {
    const AppLocalizations& t = registerTexts(this);
    const RegisterPalette p = registerPalette();
    if (body_) {
        // A control of the old body may be the sender of this change: taken out of the
        // scroll area (which would delete it at once) and deleted once the event is done.
        if (QWidget* old = scroll_->takeWidget()) {
            old->hide();
            old->deleteLater();
        }
    }
    // Parented from the start, so that what is built inside finds the app's language.
    body_ = new QWidget(scroll_);
    body_->setObjectName(QStringLiteral("checkoutBody"));
    auto* layout = new QVBoxLayout(body_);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    QPointer<CheckoutPaymentDialog> guard(this);
    layout->addWidget(new CustomerSelectorRow(
        container_, business_.id, selectedCustomer_,
        [guard](std::optional<CustomerEntity> customer) {
            if (guard) guard->setCustomer(std::move(customer));
        },
        body_));
    if (creditSale_) {
        layout->addWidget(buildCreditSection(body_));
    } else {
        layout->addWidget(splitEnabled_ ? buildSplitEditor(body_) : buildMethodGrid(body_));
        layout->addWidget(buildToggle(
            QStringLiteral("splitToggle"), AppIcon::callSplit, t.splitPayment(),
            canSplit() ? QString() : t.addAtLeastTwoPaymentMethods(), splitEnabled_, canSplit(),
            [this](bool on) { setSplitEnabled(on); }, body_));
    }
    if (business_.allowCreditSales) {
        layout->addWidget(buildToggle(
            QStringLiteral("creditToggle"), AppIcon::creditScore, t.creditSale(), QString(),
            creditSale_, true, [this](bool on) { onCreditSaleToggled(on); }, body_));
    }
    layout->addStretch();
    scroll_->setWidget(body_);
    submit_->setText(creditSale_ ? t.completeCreditSale() : t.completeSale());
    submit_->setIcon(appIcon(creditSale_ ? AppIcon::creditScore : AppIcon::check, p.onPrimary, 20));
    submit_->setEnabled(canSubmit());
}

QFuture<std::optional<CheckoutPaymentResult>> showCheckoutPaymentDialog(
    QWidget* context, ProviderContainer& container, const BusinessEntity& business,
    const QStringList& paymentMethods, const CartState& cart) {
    auto promise = std::make_shared<QPromise<std::optional<CheckoutPaymentResult>>>();
    promise->start();
    QFuture<std::optional<CheckoutPaymentResult>> future = promise->future();
    auto* dialog = new CheckoutPaymentDialog(container, business, paymentMethods, cart,
                                             context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, promise](int code) {
        promise->addResult(code == QDialog::Accepted ? dialog->result() : std::nullopt);
        promise->finish();
    });
    dialog->open();
    return future;
}
