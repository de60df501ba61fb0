#include "shared/app_switch.h"

#include <QPainter>
#include <QVariantAnimation>

#include "core/theme/apply_app_theme.h"
#include "shared/ui_motion.h"

namespace {

QColor mix(const QColor& from, const QColor& to, qreal t) {
    auto channel = [t](int a, int b) { return int(a + (b - a) * t + 0.5); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()), channel(from.alpha(), to.alpha()));
}

}  // namespace

AppSwitch::AppSwitch(QWidget* parent)
    : QAbstractButton(parent), slide_(new QVariantAnimation(this)) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    slide_->setStartValue(0.0);
    slide_->setEndValue(1.0);
    slide_->setEasingCurve(QEasingCurve::OutCubic);
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        position_ = value.toReal();
        update();
    });
}

QSize AppSwitch::sizeHint() const { return QSize(kTrackWidth + 4, kTrackHeight + 4); }

bool AppSwitch::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void AppSwitch::checkStateSet() {
    QAbstractButton::checkStateSet();
    slideTo(isChecked());
}

void AppSwitch::nextCheckState() {
    QAbstractButton::nextCheckState();
    slideTo(isChecked());
}

void AppSwitch::slideTo(bool on) {
    const qreal target = on ? 1.0 : 0.0;
    if (qFuzzyCompare(position_ + 1, target + 1) && slide_->state() != QAbstractAnimation::Running)
        return;
    slide_->setStartValue(position_);
    slide_->setEndValue(target);
    startMotion(slide_, kSlideMilliseconds);
}

void AppSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme& scheme = activeAppTheme().colorScheme;
    if (!isEnabled()) painter.setOpacity(0.38);
    const QRectF track((width() - kTrackWidth) / 2.0, (height() - kTrackHeight) / 2.0, kTrackWidth,
                       kTrackHeight);
    const qreal t = position_;
    const QColor offTrack = scheme.surfaceContainerHighest.isValid()
                                ? scheme.surfaceContainerHighest
                                : scheme.surfaceContainerHigh;
    painter.setBrush(mix(offTrack, scheme.primary, t));
    const QColor border = mix(scheme.outline, scheme.primary, t);
    painter.setPen(QPen(border, 2));
    painter.drawRoundedRect(track.adjusted(1, 1, -1, -1), kTrackHeight / 2.0 - 1,
                            kTrackHeight / 2.0 - 1);

    // The knob grows from 16 to 24 as it slides to the end side; pressed, it is 28.
    qreal diameter = 16 + 8 * t;
    if (isDown()) diameter = 28;
    const qreal startX = track.left() + kTrackHeight / 2.0;
    const qreal endX = track.right() - kTrackHeight / 2.0;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal along = rtl ? 1 - t : t;
    const QPointF centre(startX + (endX - startX) * along, track.center().y());
    painter.setPen(Qt::NoPen);
    painter.setBrush(mix(scheme.outline, scheme.onPrimary, t));
    painter.drawEllipse(centre, diameter / 2, diameter / 2);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(scheme.primary, 2));
        painter.drawRoundedRect(track.adjusted(-1, -1, 1, 1), kTrackHeight / 2.0 + 1,
                                kTrackHeight / 2.0 + 1);
    }
}
