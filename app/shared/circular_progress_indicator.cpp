/*
 * Draws a three-quarter ring that a looping animation turns: each new value is stored as the angle
 * and asks for a repaint. Showing the widget starts the animation and hiding it stops it, so a
 * hidden ring costs no timer ticks or repaints.
 */
#include "shared/circular_progress_indicator.h"

#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

CircularProgressIndicator::CircularProgressIndicator(const AppColorScheme& colors, int size,
                                                     QWidget* parent)
    : QWidget(parent), spin_(new QVariantAnimation(this)), primary_(colors.primary) {
    setObjectName(QStringLiteral("circularProgressIndicator"));
    setFixedSize(size, size);
    // Clicks pass through to whatever lies under the ring.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    spin_->setStartValue(0.0);
    spin_->setEndValue(360.0);
    spin_->setDuration(1200);
    spin_->setLoopCount(-1);
    connect(spin_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        angle_ = value.toReal();
        update();
    });
}

// An invalid colour brings the scheme's primary back, as painting checks validity each time.
void CircularProgressIndicator::setColor(const QColor& color) {
    color_ = color;
    update();
}

void CircularProgressIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    spin_->start();
}

void CircularProgressIndicator::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    spin_->stop();
}

void CircularProgressIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 36 px ring gets a 3.6 px stroke; below 20 px the minimum of 2 holds. Insetting by a full
    // stroke keeps the round pen inside the widget.
    const qreal stroke = qMax<qreal>(2.0, width() / 10.0);
    const QRectF ring = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    const QColor color = color_.isValid() ? color_ : primary_;
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, anticlockwise, so the minus sign turns the ring
    // clockwise: 90 degrees becomes -1440.
    painter.drawArc(ring, int(-angle_ * 16), 270 * 16);
}

QWidget* makeLoadingPage(const AppColorScheme& colors, QWidget* parent) {
    auto* page = new QWidget(parent);
    (new QVBoxLayout(page))
        ->addWidget(new CircularProgressIndicator(colors, 36, page), 0, Qt::AlignCenter);
    return page;
}
