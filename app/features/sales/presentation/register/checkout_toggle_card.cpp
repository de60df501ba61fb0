/*
 * Draws one labelled switch row and reports the value the user asks for. The switch and the rest
 * of the row both end in the same onChange_ callback, and the owner answers by calling showState()
 * with the value that then holds. Texts, icon colour and enabled state come from showState()
 * alone, so the owner calls it once before the row is of use.
 */
#include "features/sales/presentation/register/checkout_toggle_card.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "features/sales/presentation/register/register_ui.h"
#include "shared/app_label.h"
#include "shared/app_switch.h"
#include "shared/layout_start_text.h"
#include "ui/theme/app_style_roles.h"

CheckoutToggleCard::CheckoutToggleCard(const AppTheme& theme, const QString& name, AppIcon icon,
                                       std::function<void(bool)> onChange, QWidget* parent)
    : QFrame(parent), theme_(theme), iconId_(icon), onChange_(std::move(onChange)) {
    setObjectName(name);
    markAsCard(this);
    const AppColorScheme& p = theme_.colorScheme;
    auto* layout = new QHBoxLayout(this);
    icon_ = new QLabel(this);
    layout->addWidget(icon_);
    auto* texts = new QVBoxLayout;
    title_ = makeLabel(QString(), theme_.textTheme.titleSmall, this, QColor());
    alignByLayoutDirection(title_);
    texts->addWidget(title_);
    hint_ = makeLabel(QString(), theme_.textTheme.bodySmall, this, p.onSurfaceVariant);
    hint_->setObjectName(name + QStringLiteral("Hint"));
    hint_->setWordWrap(true);
    alignByLayoutDirection(hint_, Qt::AlignLeading | Qt::AlignTop);
    texts->addWidget(hint_);
    layout->addLayout(texts, 1);
    box_ = newAppSwitch(this, name + QStringLiteral("Switch"));
    // Qt sends clicked for a user's click but not for setChecked(), so showState() can set the
    // switch without starting another round of callbacks.
    connect(box_, &QCheckBox::clicked, this, [this](bool checked) { onChange_(checked); });
    layout->addWidget(box_);
}

void CheckoutToggleCard::showState(const QString& title, const QString& hint, bool value,
                                   bool enabled) {
    const AppColorScheme& p = theme_.colorScheme;
    icon_->setPixmap(appIcon(iconId_, value ? p.primary : p.onSurfaceVariant, 22).pixmap(22, 22));
    title_->setText(title);
    hint_->setText(hint);
    hint_->setVisible(!hint.isEmpty());
    box_->setChecked(value);
    box_->setAccessibleName(title);
    // The switch gets its own flag as well: a child disabled by itself would stay disabled when
    // only the card is enabled again.
    box_->setEnabled(enabled);
    setEnabled(enabled);
}

void CheckoutToggleCard::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the row counts as a change of mind. The switch isn't flipped here: with it
    // off, the callback gets true and the next showState() moves it. The base class still handles
    // the event afterwards, so the callback must not delete the card on the spot.
    if (isEnabled() && rect().contains(event->position().toPoint())) onChange_(!box_->isChecked());
    QFrame::mouseReleaseEvent(event);
}
