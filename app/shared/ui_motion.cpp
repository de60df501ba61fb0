#include "shared/ui_motion.h"

#include <QVariantAnimation>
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
    auto mix = [t](float a, float b) { return float(a + (b - a) * t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}
