#include "shared/busy_button.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QStyleOptionButton>
#include <QStylePainter>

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
    : QPushButton(parent), spinnerSize_(spinnerSize) {
    spinner_ = new CircularProgressIndicator(colors, spinnerSize, this);
    spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
    spinner_->hide();
    trailing_ = new QLabel(this);
    trailing_->setObjectName(QStringLiteral("trailingIcon"));
    trailing_->setAttribute(Qt::WA_TransparentForMouseEvents);
    trailing_->hide();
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
    trailing_->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(kTrailingSize));
    if (roomChanges) updateGeometry();
    positionChildren();
    update();
}

int BusyButton::trailingRoom() const {
    return trailingIcon_.isNull() ? 0 : kTrailingGap + kTrailingSize;
}

QSize BusyButton::sizeHint() const {
    QSize size = QPushButton::sizeHint();
    size.rwidth() += trailingRoom();
    return size;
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
    spinner_->setVisible(busy_);
    positionChildren();
}

void BusyButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    positionChildren();
}

void BusyButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange)
        positionChildren();
}

void BusyButton::positionChildren() {
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const int textWidth =
        text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(busy_ ? busyText_ : idleText_);
    const int y = (height() - spinnerSize_) / 2;
    // The label is centred in the width the trailing icon leaves, at the start side.
    const int room = trailingRoom();
    const int labelLeft = rightToLeft ? room : 0;
    const int labelWidth = width() - room;
    if (busy_ && busyText_.isEmpty()) {
        spinner_->move((width() - spinnerSize_) / 2, y);
    } else {
        // Where the button's style puts its icon: icon and text centred together.
        const int content = spinnerSize_ + kIconTextGap + textWidth;
        const int start = labelLeft + (labelWidth - content) / 2;
        spinner_->move(rightToLeft ? start + content - spinnerSize_ : start, y);
    }

    const int iconWidth = icon().isNull() ? 0 : iconSize().width() + kIconTextGap;
    const int textStart =
        labelLeft + (labelWidth - textWidth - iconWidth) / 2 + (rightToLeft ? 0 : iconWidth);
    trailing_->setVisible(!trailingIcon_.isNull() && !busy_);
    trailing_->resize(kTrailingSize, kTrailingSize);
    const int x = rightToLeft ? textStart - kTrailingGap - kTrailingSize
                              : textStart + textWidth + kTrailingGap;
    trailing_->move(x, (height() - kTrailingSize) / 2);
}
