/*
 * Shows a sale on credit as a card of rows: customer and status chip, total, amount paid now,
 * balance owed and the method of the part payment. The constructor builds the rows once and fills
 * the fixed captions through retranslate; showState then writes everything that depends on the
 * sale and hides rows that do not apply. The section keeps no sale state: the edit button and the
 * method box only report through callbacks, and the owner answers by calling showState with new
 * values.
 */
#include "features/sales/presentation/register/checkout_credit_section.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/utils/money_format.h"
#include "features/sales/domain/cart/amount_text.h"
#include "features/sales/presentation/register/register_ui.h"
#include "l10n/app_localizations.h"
#include "shared/app_label.h"
#include "shared/layout_start_text.h"
#include "ui/theme/app_style_roles.h"

CheckoutCreditSection::CheckoutCreditSection(const AppTheme& theme, QString currency,
                                             QStringList methods, std::function<void()> editPaid,
                                             std::function<void(const QString&)> setPayMethod,
                                             QWidget* parent)
    : QFrame(parent), theme_(theme), currency_(std::move(currency)), methods_(std::move(methods)) {
    setObjectName(QStringLiteral("creditSection"));
    markAsCard(this);
    const AppColorScheme& p = theme_.colorScheme;
    auto* layout = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(appIcon(AppIcon::creditScore, p.primary, 22).pixmap(22, 22));
    head->addWidget(icon);
    customer_ = makeLabel(QString(), theme_.textTheme.titleSmall, this, QColor());
    customer_->setObjectName(QStringLiteral("creditCustomer"));
    alignByLayoutDirection(customer_);
    head->addWidget(customer_, 1);
    chip_ = makeLabel(QString(), theme_.textTheme.labelMedium, this, QColor());
    chip_->setObjectName(QStringLiteral("creditStatusChip"));
    head->addWidget(chip_);
    layout->addLayout(head);

    // Rows appear in the order of the valueRow calls, and each call also fills the caption pointer
    // that retranslate needs at the end of the constructor.
    total_ = valueRow(totalCaption_, QStringLiteral("creditTotalValue"), nullptr);
    edit_ = new QPushButton(this);
    edit_->setObjectName(QStringLiteral("creditPaidEdit"));
    setButtonVariant(edit_, AppButtonVariant::tonal);
    connect(edit_, &QPushButton::clicked, this, [editPaid] { editPaid(); });
    paid_ = valueRow(paidCaption_, QStringLiteral("creditPaidValue"), edit_);
    auto* divider = new QFrame(this);
    markAsDivider(divider);
    divider->setFixedHeight(1);
    layout->addWidget(divider);
    divider_ = divider;
    balance_ =
        valueRow(balanceCaption_, QStringLiteral("creditBalanceValue"), nullptr, &balanceRow_);
    // valueRow gives each value the default colour, so the error colour of the balance has to be
    // applied after it returns.
    applyTextStyle(balance_, theme_.textTheme.titleSmall, p.error);

    payViaRow_ = new QWidget(this);
    auto* line = new QHBoxLayout(payViaRow_);
    line->setContentsMargins(0, 0, 0, 0);
    payViaCaption_ = makeLabel(QString(), theme_.textTheme.bodyMedium, payViaRow_, QColor());
    alignByLayoutDirection(payViaCaption_);
    line->addWidget(payViaCaption_, 1);
    payVia_ = new QComboBox(payViaRow_);
    payVia_->setObjectName(QStringLiteral("creditPayVia"));
    payVia_->addItems(methods_);
    // activated fires only on a choice by the user, so setCurrentIndex in showState does not call
    // setPayMethod back.
    connect(payVia_, &QComboBox::activated, this,
            [this, setPayMethod](int index) { setPayMethod(payVia_->itemText(index)); });
    line->addWidget(payVia_);
    layout->addWidget(payViaRow_);
    retranslate();
}

void CheckoutCreditSection::retranslate() {
    const AppLocalizations& t = registerTexts(this);
    totalCaption_->setText(t.total());
    paidCaption_->setText(t.paidNow());
    balanceCaption_->setText(t.creditBalance());
    payViaCaption_->setText(t.payVia());
    edit_->setText(t.edit());
}

// Appends a row of caption, optional button and value, and returns the value label. The caption
// comes back through the reference, and the whole row through rowOut when the caller must hide it.
// The card's layout must already be installed, since layout() is used to add the row.
QLabel* CheckoutCreditSection::valueRow(QLabel*& caption, const QString& valueName, QWidget* button,
                                        QWidget** rowOut) {
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    caption = makeLabel(QString(), theme_.textTheme.bodyMedium, row, QColor());
    alignByLayoutDirection(caption);
    line->addWidget(caption, 1);
    if (button) {
        button->setParent(row);
        line->addWidget(button);
    }
    QLabel* value = makeLabel(QString(), theme_.textTheme.titleSmall, row, QColor());
    value->setObjectName(valueName);
    line->addWidget(value);
    layout()->addWidget(row);
    if (rowOut) *rowOut = row;
    return value;
}

// Call this again after a language change too: the customer sentence and the chip are translated
// here, not in retranslate.
void CheckoutCreditSection::showState(double total, double paidAmount, const QString& payMethod,
                                      const std::optional<CustomerEntity>& customer) {
    const AppLocalizations& t = registerTexts(this);
    const AppColorScheme& p = theme_.colorScheme;
    // The upper bound is raised to 0 because std::clamp needs ordered bounds, which a negative
    // total would break.
    const double shownPaid = std::clamp(paidAmount, 0.0, std::max(0.0, total));
    // The difference is rounded because doubles leave residue: 0.3 - 0.1 gives 0.19999999999999998
    // rather than 0.2.
    const double balance = roundToCents(total - shownPaid);
    customer_->setText(t.creditSaleForCustomer(
        customer ? isolateByFirstLetter(layoutDirection(), customer->name) : t.walkInCustomer()));
    QString chip;
    QColor chipColor;
    // With a total of 100, a payment of 0 is unpaid, 30 is partial and 100 is paid in full.
    if (paidAmount <= 0) {
        chip = t.unpaid();
        chipColor = p.error;
    } else if (paidAmount >= total) {
        chip = t.paidInFull();
        chipColor = p.primary;
    } else {
        chip = t.partial();
        chipColor = p.onSurfaceVariant;
    }
    chip_->setText(chip);
    applyTextStyle(chip_, theme_.textTheme.labelMedium, chipColor);
    total_->setText(formatMoney(currency_, total));
    paid_->setText(formatMoney(currency_, shownPaid));
    // Half a cent is the limit, so leftover rounding noise does not count as debt. Paying 30 of
    // 100 leaves 70 and shows the divider and balance row; paying 100 hides both.
    const bool owed = balance > 0.005;
    divider_->setVisible(owed);
    balanceRow_->setVisible(owed);
    balance_->setText(formatMoney(currency_, balance));
    payViaRow_->setVisible(paidAmount > 0 && paidAmount < total);
    // A method that is not in the list gives -1, which leaves the box with no selection.
    const int method = int(methods_.indexOf(payMethod));
    if (payVia_->currentIndex() != method) payVia_->setCurrentIndex(method);
}
