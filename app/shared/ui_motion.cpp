/*
 * Runs short animations that one shared atomic flag can collapse to their end value. startMotion
 * reads the flag at each start, so switching it leaves a running animation alone. In LookBlend,
 * moveTo chooses between animating and jumping, and both ways pass through show, which records the
 * value and calls the callback.
 */
#include "shared/ui_motion.h"

#include <QVariantAnimation>
#include <QWidget>
#include <atomic>

namespace {
std::atomic<bool> motionEnabled{true};
}

int motionDuration(int milliseconds) { return motionEnabled.load() ? milliseconds : 0; }

void setMotionEnabled(bool enabled) { motionEnabled.store(enabled); }

bool isMotionEnabled() { return motionEnabled.load(); }

void startMotion(QVariantAnimation* animation, int milliseconds) {
    animation->stop();
    const int duration = motionDuration(milliseconds);
    if (duration <= 0) {
        // A zero-length animation would still wait for the next timer tick to finish; run
        // to its end now, so that its value and its finished signal come before this returns.
        animation->setDuration(1);
        animation->start();
        animation->setCurrentTime(1);
        return;
    }
    animation->setDuration(duration);
    animation->start();
}

QColor blendedColor(const QColor& from, const QColor& to, double t) {
    // Alpha 0.2 to 1.0 at t = 0.5 gives 0.2 + 0.8 * 0.5 = 0.6.
    auto mix = [t](float a, float b) { return float(a + (b - a) * t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

LookBlend::LookBlend(QWidget* owner, int milliseconds, std::function<void(double)> show,
                     QEasingCurve curve)
    : QObject(owner),
      owner_(owner),
      milliseconds_(milliseconds),
      show_(std::move(show)),
      motion_(new QVariantAnimation(this)) {
    motion_->setEasingCurve(curve);
    connect(motion_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { this->show(value.toDouble()); });
}

bool LookBlend::isRunning() const { return motion_->state() == QAbstractAnimation::Running; }

void LookBlend::moveTo(double target) {
    if (shown_ < 0 || !owner_->isVisible()) return jumpTo(target);
    if (isRunning()) {
        // Already on its way there; starting again would restart the curve and delay the end.
        if (motion_->endValue().toDouble() == target) return;
    } else if (shown_ == target) {
        // At rest on the target, show_ still runs once more with the same value.
        return jumpTo(target);
    }
    // Turned back at 0.4, the blend runs from 0.4 to 0 over the full milliseconds_.
    motion_->setStartValue(shown_);
    motion_->setEndValue(target);
    startMotion(motion_, milliseconds_);
}

void LookBlend::jumpTo(double target) {
    motion_->stop();
    show(target);
}

void LookBlend::show(double value) {
    // Stored first, so a callback reading shown() gets the new value.
    shown_ = value;
    show_(value);
}
