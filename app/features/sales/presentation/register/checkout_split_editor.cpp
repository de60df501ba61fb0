/*
 * Shows the lines of a split payment and passes the cashier's edits on through callbacks, holding
 * no amounts of its own. The constructor builds the frame once: a status line, a balance button,
 * an empty column for the lines and an add button. After that showState() is the one way in: given
 * the splits and the total, it grows or shrinks the column to the same length and refills the
 * lines in it. A click therefore changes nothing here until the owner answers its callback with a
 * new showState().
 */
#include "features/sales/presentation/register/checkout_split_editor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_style_roles.h"
#include "core/utils/money_format.h"
#include "features/payments/domain/payment_method_name.h"
#include "features/sales/presentation/register/register_ui.h"
#include "l10n/app_localizations.h"
#include "shared/app_label.h"

CheckoutSplitEditor::CheckoutSplitEditor(QString currency, QStringList methods, Actions actions,
                                         QWidget* parent)
    : QWidget(parent),
      currency_(std::move(currency)),
      methods_(std::move(methods)),
      actions_(std::move(actions)) {
    setObjectName(QStringLiteral("splitEditor"));
    const AppLocalizations& t = registerTexts(parent);
    const RegisterPalette p = registerPalette();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* statusRow = new QHBoxLayout;
    status_ = makeLabel(QString(), registerTextTheme().titleSmall, this, QColor());
    status_->setObjectName(QStringLiteral("splitStatus"));
    statusRow->addWidget(status_, 1);
    auto* balance = new QPushButton(appIcon(AppIcon::accountBalanceWallet, p.primary, 18),
                                    t.balanceLastLineToTotal(), this);
    balance->setObjectName(QStringLiteral("splitBalance"));
    setButtonVariant(balance, AppButtonVariant::text);
    connect(balance, &QPushButton::clicked, this, [this] { actions_.balance(); });
    statusRow->addWidget(balance);
    layout->addLayout(statusRow);
    // Line cards go into this inner layout, so cards added later still land between the status row
    // and the add button.
    lines_ = new QVBoxLayout;
    lines_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(lines_);
    auto* add = new QPushButton(appIcon(AppIcon::add, p.primary, 18), t.addSplitLine(), this);
    add->setObjectName(QStringLiteral("splitAdd"));
    setButtonVariant(add, AppButtonVariant::text);
    connect(add, &QPushButton::clicked, this, [this] { actions_.add(); });
    layout->addWidget(add, 0, Qt::AlignLeft);
}

// Builds the card for one position and appends it to the column. The handlers capture the index by
// value, which stays right only because cards are added and dropped at the end alone; taking a
// card out of the middle would leave the later ones reporting a wrong position.
CheckoutSplitEditor::Line CheckoutSplitEditor::makeLine(size_t index) {
    const AppLocalizations& t = registerTexts(this);
    const RegisterPalette p = registerPalette();
    Line line;
    line.card = new QFrame(this);
    line.card->setObjectName(QStringLiteral("splitLine"));
    markAsCard(line.card);
    auto* row = new QHBoxLayout(line.card);
    line.method = new QComboBox(line.card);
    line.method->setObjectName(QStringLiteral("splitMethod"));
    for (const QString& name : methods_) {
        // The translated name is what the cashier reads, while the untranslated one travels as
        // item data and is what setMethod receives.
        line.method->addItem(localizedPaymentMethodName(t, name), name);
    }
    QComboBox* method = line.method;
    // The activated signal comes from a user's choice and not from setCurrentIndex(), so
    // showState() can set the combo without calling the owner back.
    connect(method, &QComboBox::activated, this, [this, index, method](int chosen) {
        actions_.setMethod(index, method->itemData(chosen).toString());
    });
    row->addWidget(method, 1);
    line.amount = new QPushButton(line.card);
    line.amount->setObjectName(QStringLiteral("splitAmount"));
    setButtonVariant(line.amount, AppButtonVariant::tonal);
    connect(line.amount, &QPushButton::clicked, this,
            [this, index] { actions_.editAmount(index); });
    row->addWidget(line.amount);
    line.remove = makeIconButton(AppIcon::close, t.remove(), p.error, 18, line.card);
    line.remove->setObjectName(QStringLiteral("splitRemove"));
    connect(line.remove, &QToolButton::clicked, this, [this, index] { actions_.remove(index); });
    row->addWidget(line.remove);
    lines_->addWidget(line.card);
    return line;
}

void CheckoutSplitEditor::showState(const std::vector<CartPaymentSplit>& splits, double total) {
    const AppLocalizations& t = registerTexts(this);
    const RegisterPalette p = registerPalette();
    const bool valid = checkout::splitValid(splits, total);
    status_->setText(valid ? t.splitAmountsMatchTotal()
                           : t.differenceAmount(
                                 formatMoney(currency_, checkout::splitDifference(splits, total))));
    applyTextStyle(status_, registerTextTheme().titleSmall, valid ? p.primary : p.error);

    while (shown_.size() < splits.size()) shown_.push_back(makeLine(shown_.size()));
    // Surplus cards leave from the end whichever line was removed. If the middle of three lines
    // goes, the third card is dropped and the second one is refilled with the values of the former
    // third.
    while (shown_.size() > splits.size()) {
        // The line's own remove button may be what asked for this: gone once its click is done.
        QWidget* card = shown_.back().card;
        lines_->removeWidget(card);
        card->hide();
        card->deleteLater();
        shown_.pop_back();
    }
    for (size_t i = 0; i < splits.size(); ++i) {
        const Line& line = shown_[i];
        // Combo items were added in the order of methods_, so a position there is also the combo's
        // index. A name missing from methods_ gives -1, which leaves the combo with no selection.
        const int method = int(methods_.indexOf(splits[i].methodName));
        if (line.method->currentIndex() != method) line.method->setCurrentIndex(method);
        line.amount->setText(formatMoney(currency_, splits[i].amount));
        // The editor never holds fewer than two lines.
        line.remove->setVisible(splits.size() >= 3);
    }
}
