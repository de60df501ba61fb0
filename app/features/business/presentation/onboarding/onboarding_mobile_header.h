#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <vector>

#include "core/state/provider_container.h"
#include "features/business/presentation/onboarding/onboarding_kit.h"
#include "features/business/presentation/onboarding/onboarding_steps.h"
#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/app_label.h"
#include "shared/ui_motion.h"
#include "ui/theme/app_theme_provider.h"

namespace onboarding {

// Four bars: the current one long in the primary colour, done ones short and half-opaque with
// a tiny check, later ones short in the outline colour. A change of step moves their lengths
// and colours over 300 ms; the row keeps its size, as the bars together always take the same
// length. They paint with the container's theme, as the wizard follows a theme switch.
class StepDots : public QWidget {
public:
    static constexpr int kMotionMilliseconds = 300;
    static constexpr int kLong = 28;
    static constexpr int kShort = 8;
    static constexpr int kGap = 6;

    StepDots(ProviderContainer& container, QWidget* parent)
        : QWidget(parent),
          container_(container),
          motion_(new LookBlend(this, kMotionMilliseconds, [this](double) { update(); })) {
        setObjectName(QStringLiteral("onboardingStepDots"));
        setFixedSize(kStepCount * kLong + (kStepCount - 1) * kGap, kShort);
    }
    void setPageIndex(int index) {
        if (index == index_ && motion_->shown() >= 0) return;
        // From the look shown now, so a second change halfway does not jump.
        for (int step = 0; step < kStepCount; ++step) from_[step] = shownBar(step);
        index_ = index;
        motion_->jumpTo(0);
        motion_->moveTo(1);
    }
    // The length of a bar at this moment.
    qreal barLength(int step) const { return shownBar(step).length; }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColorScheme scheme = container_.read(appThemeProvider).colorScheme;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        qreal x = 0;
        for (int step = 0; step < kStepCount; ++step) {
            const Bar bar = shownBar(step);
            // The steps run from the start side of the reading direction.
            const qreal left = layoutDirection() == Qt::RightToLeft ? width() - x - bar.length : x;
            painter.setPen(Qt::NoPen);
            painter.setBrush(bar.color);
            painter.drawRoundedRect(QRectF(left, 0, bar.length, kShort), 4, 4);
            if (bar.check > 0) {
                painter.setPen(QPen(withOpacity(scheme.onPrimary, bar.check), 1.2));
                painter.drawLine(QPointF(left + 2, 4), QPointF(left + 3.5, 5.5));
                painter.drawLine(QPointF(left + 3.5, 5.5), QPointF(left + 6, 2.5));
            }
            x += bar.length + kGap;
        }
    }

private:
    struct Bar {
        qreal length = kShort;
        QColor color;
        qreal check = 0;  // how far the done mark shows
    };
    Bar restingBar(int step) const {
        const AppColorScheme scheme = container_.read(appThemeProvider).colorScheme;
        if (step == index_) return {kLong, scheme.primary, 0};
        if (step < index_) return {kShort, withOpacity(scheme.primary, 0.5), 1};
        return {kShort, scheme.outline, 0};
    }
    Bar shownBar(int step) const {
        const Bar to = restingBar(step);
        const qreal t = motion_->shown();
        if (t < 0 || t >= 1) return to;
        const Bar& from = from_[step];
        return {from.length + (to.length - from.length) * t, blendedColor(from.color, to.color, t),
                from.check + (to.check - from.check) * t};
    }

    ProviderContainer& container_;
    LookBlend* motion_;
    Bar from_[kStepCount];
    int index_ = 0;
};

// Step header of the narrow layout.
class MobileHeader : public QWidget {
public:
    MobileHeader(ProviderContainer& container, std::function<void()> back, Translations& tr,
                 QWidget* parent)
        : QWidget(parent), container_(container) {
        const AppTheme theme = container_.read(appThemeProvider);
        setObjectName(QStringLiteral("onboardingMobileHeader"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 8, 16, 4);
        row->setSpacing(8);
        back_ = new QToolButton(this);
        back_->setObjectName(QStringLiteral("onboardingHeaderBack"));
        back_->setAutoRaise(true);
        back_->setIconSize(QSize(22, 22));
        opacity_ = new QGraphicsOpacityEffect(back_);
        back_->setGraphicsEffect(opacity_);
        fade_ = new LookBlend(
            back_, kBackFadeMilliseconds, [this](double shown) { opacity_->setOpacity(shown); },
            QEasingCurve::Linear);
        connect(back_, &QToolButton::clicked, this, [back] { back(); });
        row->addWidget(back_);
        auto* column = new QVBoxLayout;
        column->setSpacing(6);
        dots_ = new StepDots(container_, this);
        column->addWidget(dots_);
        step_ = makeLabel(theme, QString(), theme.textTheme.labelMedium, this, Tone::muted);
        step_->setObjectName(QStringLiteral("onboardingStepText"));
        column->addWidget(step_);
        row->addLayout(column, 1);
        tr.add([this](const AppLocalizations& t) {
            texts_ = &t;
            back_->setToolTip(t.back());
            step_->setText(t.stepOf(index_ + 1, kStepCount));
        });
    }
    static constexpr int kBackFadeMilliseconds = 200;

    void setPageIndex(int index) {
        index_ = index;
        dots_->setPageIndex(index);
        if (texts_ != nullptr) step_->setText(texts_->stepOf(index + 1, kStepCount));
        back_->setIcon(appIcon(
            layoutDirection() == Qt::RightToLeft ? AppIcon::arrowForward : AppIcon::arrowBack,
            container_.read(appThemeProvider).colorScheme.onSurface, 22));
        // On the first page the back button is there but invisible and does nothing.
        back_->setEnabled(index > 0);
        fade_->moveTo(index > 0 ? 1 : 0);
    }
    qreal backOpacity() const { return opacity_->opacity(); }

private:
    ProviderContainer& container_;
    QToolButton* back_;
    QGraphicsOpacityEffect* opacity_;
    LookBlend* fade_;
    StepDots* dots_;
    QLabel* step_;
    const AppLocalizations* texts_ = nullptr;
    int index_ = -1;
};

}  // namespace onboarding
