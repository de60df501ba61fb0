/*
 * Paints initials centred in a filled circle. The widget's paint event hands its own rectangle,
 * text and theme to a static routine, which brackets its changes with save and restore so the
 * caller's pen, brush and font survive.
 */
#include "shared/avatar.h"

#include <QPainter>

Avatar::Avatar(const AppTheme& theme, QString initials, int size, QWidget* parent)
    : QWidget(parent), theme_(theme), initials_(std::move(initials)) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(initials_);
}

void Avatar::setInitials(const QString& initials) {
    if (initials_ == initials) return;
    initials_ = initials;
    setAccessibleName(initials_);
    update();
}

void Avatar::paint(QPainter& painter, const QRectF& circle, const QString& initials,
                   const AppTheme& theme) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.colorScheme.primaryContainer);
    painter.drawEllipse(circle);
    QFont font = theme.textTheme.titleSmall.font();
    font.setBold(true);
    // Two fifths of the diameter, but at least 12 px: a 40 px circle gives 16, while a 24 px one
    // gives 9 and so takes 12.
    font.setPixelSize(qMax(12, int(circle.width()) * 2 / 5));
    painter.setFont(font);
    painter.setPen(theme.colorScheme.onPrimaryContainer);
    painter.drawText(circle, Qt::AlignCenter, initials);
    painter.restore();
}

void Avatar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()), initials_, theme_);
}
