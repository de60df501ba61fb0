#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QObject>
#include <functional>

class QVariantAnimation;
class QWidget;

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

// A look that moves between two states, 0 and 1 (unselected and selected, hidden and shown),
// handing each step to `show`. A change starts from the look shown at that moment, so a second
// change halfway turns the blend round instead of jumping; the first look, and any change
// while `owner` is not on screen, shows at once.
class LookBlend : public QObject {
public:
    LookBlend(QWidget* owner, int milliseconds, std::function<void(double)> show,
              QEasingCurve curve = QEasingCurve::OutCubic);

    void moveTo(double target);
    // Shows `target` now, stopping a blend on its way.
    void jumpTo(double target);
    // The look shown at this moment, -1 before the first.
    double shown() const { return shown_; }
    bool isRunning() const;

private:
    void show(double value);

    QWidget* owner_;
    int milliseconds_;
    std::function<void(double)> show_;
    QVariantAnimation* motion_;
    double shown_ = -1;
};
