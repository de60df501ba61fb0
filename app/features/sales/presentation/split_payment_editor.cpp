/*
 * Draws a list of payment splits and reports clicks through callbacks; it does not change the
 * splits itself. Each showState call adds or drops lines at the end until their number matches the
 * splits, then fills every line again. A line stands for a position in the list and not for a
 * particular split, so its callbacks carry an index. The status stays empty until the first
 * showState.
 */
#include "features/sales/presentation/split_payment_editor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/utils/money_format.h"
#include "features/payments/domain/payment_method_name.h"
#include "features/sales/presentation/register/register_ui.h"
#include "l10n/app_localizations.h"
#include "shared/app_label.h"
#include "shared/layout_start_text.h"
#include "ui/theme/app_style_roles.h"

SplitPaymentEditor::SplitPaymentEditor(const AppTheme& theme, QString currency, QStringList methods,
                                       Actions actions, QWidget* parent)
    : QWidget(parent),
      theme_(theme),
      currency_(std::move(currency)),
      methods_(std::move(methods)),
      actions_(std::move(actions)) {
    setObjectName(QStringLiteral("splitEditor"));
    const AppColorScheme& p = theme_.colorScheme;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    statusRow_ = new QHBoxLayout;
    QBoxLayout* statusRow = statusRow_;
    status_ = makeLabel(QString(), theme_.textTheme.titleSmall, this, QColor());
    status_->setObjectName(QStringLiteral("splitStatus"));
    status_->setWordWrap(true);
    alignByLayoutDirection(status_);
    statusRow->addWidget(status_, 1);
    balance_ =
        new QPushButton(appIcon(AppIcon::accountBalanceWallet, p.primary, 18), QString(), this);
    balance_->setObjectName(QStringLiteral("splitBalance"));
    setButtonVariant(balance_, AppButtonVariant::text);
    balance_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    // The callbacks are called without a check, so all five in Actions must be set: an empty
    // std::function throws when called.
    connect(balance_, &QPushButton::clicked, this, [this] { actions_.balance(); });
    statusRow->addWidget(balance_, 0, Qt::AlignLeading);
    layout->addLayout(statusRow);
    lines_ = new QVBoxLayout;
    lines_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(lines_);
    add_ = new QPushButton(appIcon(AppIcon::add, p.primary, 18), QString(), this);
    add_->setObjectName(QStringLiteral("splitAdd"));
    setButtonVariant(add_, AppButtonVariant::text);
    add_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    connect(add_, &QPushButton::clicked, this, [this] { actions_.add(); });
    layout->addWidget(add_, 0, Qt::AlignLeading);
    // Comes last because it writes to both buttons and measures the status row.
    retranslate();
}

void SplitPaymentEditor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrangeStatusRow();
}

void SplitPaymentEditor::arrangeStatusRow() {
    // The label wraps, so the width of its whole text on one line is measured from the font. A
    // text of 180, a spacing of 6 and a button of 120 need 306: a content width of 306 keeps them
    // side by side, 305 stacks them.
    const int needed = QFontMetrics(status_->font()).horizontalAdvance(status_->text()) +
                       statusRow_->spacing() + balance_->sizeHint().width();
    const bool sideBySide = needed <= contentsRect().width();
    // QBoxLayout mirrors LeftToRight in a right-to-left layout, so one value serves both reading
    // directions.
    const auto direction = sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (statusRow_->direction() != direction) statusRow_->setDirection(direction);
}

void SplitPaymentEditor::retranslate() {
    const AppLocalizations& t = registerTexts(this);
    balance_->setText(t.balanceLastLineToTotal());
    add_->setText(t.addSplitLine());
    arrangeStatusRow();
    for (const Line& line : shown_) {
        // makeLine added the items in the order of methods_, so index i means the same method in
        // both. Changing only the texts keeps the selection and the item data.
        for (int i = 0; i < line.method->count(); ++i) {
            line.method->setItemText(i, localizedPaymentMethodName(t, methods_[i]));
        }
        line.remove->setToolTip(t.remove());
        line.remove->setAccessibleName(t.remove());
    }
}

// Builds the line for position `index` and binds its controls to that position. The captured index
// stays right because showState adds and removes lines only at the end. When the middle one of
// three splits goes, the second line is filled with the former third split and the third line is
// dropped.
SplitPaymentEditor::Line SplitPaymentEditor::makeLine(size_t index) {
    const AppLocalizations& t = registerTexts(this);
    const AppColorScheme& p = theme_.colorScheme;
    Line line;
    line.card = new QFrame(this);
    line.card->setObjectName(QStringLiteral("splitLine"));
    markAsCard(line.card);
    auto* row = new QHBoxLayout(line.card);
    line.method = new QComboBox(line.card);
    line.method->setObjectName(QStringLiteral("splitMethod"));
    // A long method name shrinks the drop-down, never the amount or the remove button.
    line.method->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    line.method->setMinimumContentsLength(6);
    for (const QString& name : methods_) {
        // The text shown is localized, while the item data keeps the plain method name that
        // setMethod receives.
        line.method->addItem(localizedPaymentMethodName(t, name), name);
    }
    QComboBox* method = line.method;
    // activated is emitted only when the user picks an item, so setCurrentIndex in showState does
    // not call setMethod.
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

void SplitPaymentEditor::showState(const std::vector<CartPaymentSplit>& splits,
                                   const PaymentSplitRules& rules) {
    const AppLocalizations& t = registerTexts(this);
    const AppColorScheme& p = theme_.colorScheme;
    const bool valid = rules.valid(splits);
    // A signed amount is a left-to-right run: in Arabic "-$1.50" would otherwise read "$1.50-".
    status_->setText(
        valid ? t.splitAmountsMatchTotal()
              : t.differenceAmount(isolateLeftToRight(
                    layoutDirection(), formatMoney(currency_, rules.difference(splits)))));
    applyTextStyle(status_, theme_.textTheme.titleSmall, valid ? p.primary : p.error);
    arrangeStatusRow();

    while (shown_.size() < splits.size()) shown_.push_back(makeLine(shown_.size()));
    while (shown_.size() > splits.size()) {
        // The line's own remove button may be what asked for this: gone once its click is done.
        QWidget* card = shown_.back().card;
        // Leaves the layout and the screen at once, since the deletion itself waits for the event
        // loop.
        lines_->removeWidget(card);
        card->hide();
        card->deleteLater();
        shown_.pop_back();
    }
    for (size_t i = 0; i < splits.size(); ++i) {
        const Line& line = shown_[i];
        // A method name that is not in methods_ gives -1, which leaves the box without a
        // selection.
        const int method = int(methods_.indexOf(splits[i].methodName));
        if (line.method->currentIndex() != method) line.method->setCurrentIndex(method);
        line.amount->setText(formatMoney(currency_, splits[i].amount));
        // The editor never holds fewer than two lines.
        line.remove->setVisible(splits.size() >= 3);
    }
}
