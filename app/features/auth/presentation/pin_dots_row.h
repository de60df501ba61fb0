/*
 * Draws the typed PIN length as a row of dots and animates each change of it. setFilled() stores
 * the new count and restarts one animation, whose ticks move every dot's shown value towards its
 * target and ask for a repaint; paintEvent() draws from those values alone. Keys and taps go to
 * the two callbacks given at construction.
 */
#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/state/provider_container.h"
#include "features/auth/presentation/pin_dots_accessible.h"
#include "features/staff/domain/pin_rules.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace pin_login {

// Eight dots, the first n filled; keeps the keyboard focus of the PIN entry and hands its keys
// to the screen. Assistive technology meets it as one focusable, obscured text field
// (pin_dots_accessible.h).
class PinDotsRow : public QWidget {
public:
    using KeyHandler = std::function<bool(QKeyEvent*)>;

    PinDotsRow(ProviderContainer& container, KeyHandler onKey, std::function<void()> onTap,
               QWidget* parent)
        : QWidget(parent),
          container_(container),
          onKey_(std::move(onKey)),
          onTap_(std::move(onTap)),
          animation_(new QVariantAnimation(this)) {
        // Before anything asks for the widget's accessible interface, which is then kept.
        describePinEntryToAssistiveTechnology(this);
        setObjectName(QStringLiteral("pinDotsRow"));
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(32);
        setAccessibleDescription(QString());
        animation_->setDuration(160);
        animation_->setEasingCurve(QEasingCurve::OutCubic);
        animation_->setStartValue(0.0);
        animation_->setEndValue(1.0);
        // Each tick mixes the starting value with the target: a dot going from 0 to 1 stands at
        // 0.5 when the eased value is 0.5, and a dot already at its target does not move.
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            const qreal t = v.toReal();
            for (int i = 0; i < kMaxPinLength; ++i) {
                shown_[i] = from_[i] + (target(i) - from_[i]) * t;
            }
            update();
        });
    }
    int filled() const { return filled_; }
    // Where dot `index` (0 is the first filled) is drawn, for tests and hit checks.
    QPointF dotCenter(int index) const {
        // Must stay the same arithmetic as in paintEvent(). With 8 dots in a width of 300 the
        // first centre is (300 - 224) / 2 + 14 = 52; right to left, index 0 takes place 7, at 52 +
        // 7 * 28 = 248.
        const qreal slot = 16 + 12;
        const qreal start = (width() - slot * kMaxPinLength) / 2 + slot / 2;
        const int place = layoutDirection() == Qt::RightToLeft ? kMaxPinLength - 1 - index : index;
        return {start + place * slot, height() / 2.0};
    }
    void setFilled(int count) {
        if (count == filled_) return;
        // Starting from what is on screen keeps the dots from jumping when a digit arrives before
        // the last animation has ended.
        for (int i = 0; i < kMaxPinLength; ++i) from_[i] = shown_[i];
        filled_ = count;
        setProperty(kPinFilledProperty, count);
        // Starting a running animation has no effect, so it is stopped first.
        animation_->stop();
        animation_->start();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // A key the handler does not claim goes to QWidget, which ignores it and so lets the
        // parent see it.
        if (onKey_ && onKey_(event)) return;
        QWidget::keyPressEvent(event);
    }
    void mousePressEvent(QMouseEvent*) override {
        if (onTap_) onTap_();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme scheme = container_.read(appThemeProvider).colorScheme;
        const int count = kMaxPinLength;
        const qreal slot = 16 + 12;  // the largest dot and 6 to each side
        const qreal start = (width() - slot * count) / 2 + slot / 2;
        // Dots fill from the side the reading direction starts at.
        const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
        for (int i = 0; i < count; ++i) {
            const qreal t = shown_[i];
            // From 14 when empty to 16 when filled.
            const qreal diameter = 14 + 2 * t;
            const int place = rightToLeft ? count - 1 - i : i;
            const QPointF center(start + place * slot, height() / 2.0);
            const QRectF box(center.x() - diameter / 2, center.y() - diameter / 2, diameter,
                             diameter);
            if (t > 0.01) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(withOpacity(scheme.primary, 0.22 * t));
                // A faint halo that reaches 3 below but only 1 above, so it looks like a shadow.
                painter.drawEllipse(box.adjusted(-2, -1, 2, 3));
                painter.setBrush(withOpacity(scheme.primary, t));
                painter.drawEllipse(box);
            }
            // Between 0.01 and 0.99 the fill and the outline are both drawn and fade into each
            // other.
            if (t < 0.99) {
                painter.setBrush(Qt::NoBrush);
                painter.setPen(QPen(withOpacity(scheme.outline, 1 - t), 1.8));
                // Half the pen width of 1.8, so the stroke stays inside the dot's box.
                painter.drawEllipse(box.adjusted(0.9, 0.9, -0.9, -0.9));
            }
        }
        if (hasFocus()) {
            painter.setPen(QPen(withOpacity(scheme.primary, 0.35), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
        }
    }

private:
    qreal target(int i) const { return i < filled_ ? 1.0 : 0.0; }

    ProviderContainer& container_;
    KeyHandler onKey_;
    std::function<void()> onTap_;
    QVariantAnimation* animation_;
    int filled_ = 0;
    // What is drawn now, from 0 (empty) to 1 (filled); from_ holds the same values as they were
    // when the animation began.
    qreal shown_[kMaxPinLength] = {};
    qreal from_[kMaxPinLength] = {};
};

}  // namespace pin_login
