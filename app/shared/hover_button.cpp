/*
 * Hover and press are read from the live widget state when stateFill() is called, so nothing is
 * stored; the enter and leave handlers schedule the repaint that lets a subclass ask again.
 */
#include "shared/hover_button.h"

HoverButton::HoverButton(QWidget* parent) : QAbstractButton(parent) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

QColor HoverButton::stateFill(const QColor& tint, qreal hoverOpacity, qreal pressOpacity) const {
    if (!isEnabled()) return QColor();
    QColor fill = tint;
    // Tested first, since a pressed button is usually under the pointer too.
    if (isDown()) {
        fill.setAlphaF(pressOpacity);
    } else if (underMouse()) {
        fill.setAlphaF(hoverOpacity);
    } else {
        return QColor();
    }
    return fill;
}

void HoverButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    update();
}

void HoverButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    update();
}
