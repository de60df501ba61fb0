#pragma once

#include <QColor>

class QVariantAnimation;

// How long the UI's small transitions take (a keyboard sliding in, a chip changing colour, a
// switch's knob moving). Tests turn motion off so that every change shows at once and no
// test waits for a timer; a transition asked for then ends where it would have ended.
int motionDuration(int milliseconds);
void setMotionEnabled(bool enabled);
bool isMotionEnabled();

// Runs `animation` over `milliseconds` (as given by motionDuration), or, with motion off,
// jumps straight to its end value.
void startMotion(QVariantAnimation* animation, int milliseconds);

// The colour `t` of the way from `from` to `to` (0 gives `from`, 1 gives `to`), alpha included,
// for looks that blend from one state into another.
QColor blendedColor(const QColor& from, const QColor& to, double t);
