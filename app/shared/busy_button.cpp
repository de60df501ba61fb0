#include "shared/busy_button.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPixmap>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

#include "shared/button_label.h"
#include "shared/circular_progress_indicator.h"

namespace {

constexpr int kTrailingSize = 20;
constexpr int kTrailingGap = 8;
// Space between a push button's icon and its text in the common style.
constexpr int kIconTextGap = 4;

// A clear square that holds the ring's place in the button's own layout of icon and text.
QIcon placeholderIcon(int size) {
    QPixmap clear(size * 2, size * 2);
    clear.setDevicePixelRatio(2.0);
    clear.fill(Qt::transparent);
    return QIcon(clear);
}

}  // namespace

BusyButton::BusyButton(const AppColorScheme& colors, QWidget* parent, int spinnerSize)
    : QPushButton(parent), colors_(colors), spinnerSize_(spinnerSize) {}

CircularProgressIndicator* BusyButton::spinner() const {
    if (!spinner_) {
        auto* self = const_cast<BusyButton*>(this);
        spinner_ = new CircularProgressIndicator(colors_, spinnerSize_, self);
        spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
        spinner_->hide();
        self->positionChildren();
    }
    return spinner_;
}

void BusyButton::setIdle(const QString& text, const QIcon& icon) {
    idleText_ = text;
    idleIcon_ = icon;
    showState();
}

void BusyButton::setBusy(bool busy, const QString& busyText) {
    busy_ = busy;
    busyText_ = busyText;
    showState();
}

void BusyButton::setTrailingIcon(const QIcon& icon) {
    const bool roomChanges = icon.isNull() != trailingIcon_.isNull();
    trailingIcon_ = icon;
    if (roomChanges) updateGeometry();
    positionChildren();
    update();
}

// Shaping the text is the dearest part of placing the ring and the arrow, and the text
// rarely changes between the resizes and polishes that ask for it.
int BusyButton::shownTextWidth() const {
    if (text().isEmpty()) return 0;
    const QString& shown = busy_ ? busyText_ : idleText_;
    if (shown != measuredText_ || font() != measuredFont_) {
        measuredText_ = shown;
        measuredFont_ = font();
        measuredWidth_ = fontMetrics().horizontalAdvance(shown);
    }
    return measuredWidth_;
}

QRect BusyButton::trailingIconRect() const {
    if (trailingIcon_.isNull() || busy_) return {};
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const int textWidth = shownTextWidth();
    const int room = trailingRoom();
    const int labelLeft = rightToLeft ? room : 0;
    const int iconWidth = icon().isNull() ? 0 : iconSize().width() + kIconTextGap;
    const int textStart =
        labelLeft + (width() - room - textWidth - iconWidth) / 2 + (rightToLeft ? 0 : iconWidth);
    const int x = rightToLeft ? textStart - kTrailingGap - kTrailingSize
                              : textStart + textWidth + kTrailingGap;
    return {x, (height() - kTrailingSize) / 2, kTrailingSize, kTrailingSize};
}

int BusyButton::trailingRoom() const {
    return trailingIcon_.isNull() ? 0 : kTrailingGap + kTrailingSize;
}

QSize BusyButton::sizeHint() const {
    QSize size = QPushButton::sizeHint();
    // The ring alone takes the place of the text: the button keeps the size it had idle
    // rather than shrink under the hand that pressed it.
    if (busy_ && busyText_.isEmpty() && !idleText_.isEmpty()) size = size.expandedTo(idleSize());
    size.rwidth() += trailingRoom();
    return size;
}

// What the push button's own size hint gives for the idle text and icon.
QSize BusyButton::idleSize() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = buttonLabel(idleText_);
    option.icon = idleIcon_;
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic, option.text);
    int width = text.width();
    int height = text.height();
    if (!idleIcon_.isNull()) {
        width += option.iconSize.width() + kIconTextGap;
        height = std::max(height, option.iconSize.height());
    }
    option.rect.setSize(QSize(width, height));
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(width, height), this);
}

void BusyButton::paintEvent(QPaintEvent* event) {
    const int room = trailingRoom();
    if (room == 0) {
        QPushButton::paintEvent(event);
        return;
    }
    // The frame fills the button; the text is laid out in what the trailing icon leaves.
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    if (isRightToLeft()) {
        option.rect.setLeft(option.rect.left() + room);
    } else {
        option.rect.setRight(option.rect.right() - room);
    }
    painter.drawControl(QStyle::CE_PushButtonLabel, option);
    const QRect arrow = trailingIconRect();
    if (!arrow.isNull())
        trailingIcon_.paint(&painter, arrow, Qt::AlignCenter,
                            isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

void BusyButton::showState() {
    if (busy_) {
        setText(buttonLabel(busyText_));
        setIcon(busyText_.isEmpty() ? QIcon() : placeholderIcon(spinnerSize_));
        if (!busyText_.isEmpty()) setIconSize(QSize(spinnerSize_, spinnerSize_));
    } else {
        setText(buttonLabel(idleText_));
        setIcon(idleIcon_);
    }
    if (busy_ || spinner_) spinner()->setVisible(busy_);
    positionChildren();
}

void BusyButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    positionChildren();
}

void BusyButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // In a dialog a push button takes Enter itself (as the default one).
    if (enter && !autoDefault() && !isDefault() &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (isEnabled()) animateClick();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void BusyButton::focusOutEvent(QFocusEvent* event) {
    QPushButton::focusOutEvent(event);
    // Disabling a focused widget hands the focus to the next one of the window, which may be
    // on a page underneath: Escape and Tab would then act there. The page keeps it instead.
    if (!isEnabled() && parentWidget() != nullptr && isVisible()) {
        focusHeldByParent_ = true;
        parentWidget()->setFocus(Qt::OtherFocusReason);
    }
}

void BusyButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && isEnabled() && focusHeldByParent_) {
        focusHeldByParent_ = false;
        // Unless the person has put the focus somewhere else meanwhile.
        if (parentWidget() != nullptr && parentWidget()->hasFocus()) setFocus(Qt::OtherFocusReason);
    }
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange)
        positionChildren();
}

void BusyButton::positionChildren() {
    if (!spinner_) return;
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const int y = (height() - spinnerSize_) / 2;
    if (busy_ && busyText_.isEmpty()) {
        spinner_->move((width() - spinnerSize_) / 2, y);
        return;
    }
    // Where the button's style puts its icon: icon and text centred together, in the width
    // the trailing icon leaves at the start side.
    const int room = trailingRoom();
    const int content = spinnerSize_ + kIconTextGap + shownTextWidth();
    const int start = (rightToLeft ? room : 0) + (width() - room - content) / 2;
    spinner_->move(rightToLeft ? start + content - spinnerSize_ : start, y);
}
