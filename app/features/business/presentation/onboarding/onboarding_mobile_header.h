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
#include <QVariantAnimation>
#include <functional>
#include <vector>

#include "core/state/provider_container.h"
#include "features/business/presentation/onboarding/onboarding_kit.h"
#include "features/business/presentation/onboarding/onboarding_steps.h"
#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/app_label.h"
#include "ui/theme/app_theme_provider.h"

namespace onboarding {

// Four bars: the current one long in the primary colour, done ones short and half-opaque with
// a tiny check, later ones short in the outline colour. They paint with the container's theme,
// as the wizard follows a theme switch.
class StepDots : public QWidget {
public:
    StepDots(ProviderContainer& container, QWidget* parent)
        : QWidget(parent), container_(container), animation_(new QVariantAnimation(this)) {
        setObjectName(QStringLiteral("onboardingStepDots"));
        setFixedSize(4 * 28 + 3 * 6, 8);
        animation_->setDuration(300);
        animation_->setEasingCurve(QEasingCurve::OutCubic);
        animation_->setStartValue(0.0);
        animation_->setEndValue(1.0);
        connect(animation_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }
    void setPageIndex(int index) {
        if (index == index_) return;
        previous_ = index_;
        index_ = index;
        animation_->start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColorScheme scheme = container_.read(appThemeProvider).colorScheme;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal t = animation_->state() == QAbstractAnimation::Running
                            ? animation_->currentValue().toReal()
                            : 1.0;
        qreal x = 0;
        for (int step = 0; step < kStepCount; ++step) {
            const qreal before = step == previous_ ? 28 : 8;
            const qreal after = step == index_ ? 28 : 8;
            const qreal length = before + (after - before) * t;
            QColor color = step == index_  ? scheme.primary
                           : step < index_ ? withOpacity(scheme.primary, 0.5)
                                           : scheme.outline;
            // The steps run from the start side of the reading direction.
            const qreal left = layoutDirection() == Qt::RightToLeft ? width() - x - length : x;
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawRoundedRect(QRectF(left, 0, length, 8), 4, 4);
            if (step < index_) {
                painter.setPen(QPen(scheme.onPrimary, 1.2));
                painter.drawLine(QPointF(left + 2, 4), QPointF(left + 3.5, 5.5));
                painter.drawLine(QPointF(left + 3.5, 5.5), QPointF(left + 6, 2.5));
            }
            x += length + 6;
        }
    }

private:
    ProviderContainer& container_;
    QVariantAnimation* animation_;
    int index_ = 0;
    int previous_ = 0;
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
        fade_ = new QVariantAnimation(this);
        fade_->setDuration(200);
        connect(fade_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) { opacity_->setOpacity(v.toReal()); });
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
    void setPageIndex(int index) {
        const bool first = index_ < 0;
        index_ = index;
        dots_->setPageIndex(index);
        if (texts_ != nullptr) step_->setText(texts_->stepOf(index + 1, kStepCount));
        back_->setIcon(appIcon(
            layoutDirection() == Qt::RightToLeft ? AppIcon::arrowForward : AppIcon::arrowBack,
            container_.read(appThemeProvider).colorScheme.onSurface, 22));
        // On the first page the back button is there but invisible and does nothing.
        back_->setEnabled(index > 0);
        const qreal target = index > 0 ? 1.0 : 0.0;
        if (first) {
            opacity_->setOpacity(target);
        } else if (!qFuzzyCompare(opacity_->opacity() + 1, target + 1)) {
            fade_->stop();
            fade_->setStartValue(opacity_->opacity());
            fade_->setEndValue(target);
            fade_->start();
        }
    }

private:
    ProviderContainer& container_;
    QToolButton* back_;
    QGraphicsOpacityEffect* opacity_;
    QVariantAnimation* fade_;
    StepDots* dots_;
    QLabel* step_;
    const AppLocalizations* texts_ = nullptr;
    int index_ = -1;
};

}  // namespace onboarding
