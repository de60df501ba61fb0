/*
 * Draws the step list beside the wizard's pages: logo, product name, one entry for each step and a
 * back button, on a painted gradient. setPageIndex() hands the page to the entries, each of which
 * works out whether it is done, current or later and fades into its new look. The labels come from
 * a function registered with `tr`, so entries have no text until it has run. Painting reads the
 * theme from the container each time, so the container must outlive the sidebar; the fonts of the
 * name and subtitle labels stay those of the theme at construction.
 */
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

#include "core/config/app_config.h"
#include "core/state/provider_container.h"
#include "features/business/presentation/onboarding/onboarding_kit.h"
#include "features/business/presentation/onboarding/onboarding_steps.h"
#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/app_label.h"
#include "shared/layout_start_text.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace onboarding {

// The step list of the wide layout, on a gradient from the primary to the tertiary colour.
// It paints with the container's theme, as the wizard follows a theme switch.
class TabletSidebar : public QWidget {
public:
    TabletSidebar(ProviderContainer& container, const AppConfig& config, std::function<void()> back,
                  Translations& tr, QWidget* parent)
        : QWidget(parent), container_(container) {
        const AppTheme theme = container_.read(appThemeProvider);
        setObjectName(QStringLiteral("onboardingSidebar"));
        setFixedWidth(240);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(20, 28, 20, 20);
        column->setSpacing(0);
        column->addWidget(makeLogoLabel(config, 56, QStringLiteral("onboardingLogo"), this));
        column->addSpacing(12);
        auto* name =
            makeLabel(theme, config.displayName, theme.textTheme.titleLarge, this, Tone::onPrimary);
        name->setObjectName(QStringLiteral("onboardingProductName"));
        name->setFont(fontOf(theme.textTheme.titleLarge, true));
        // A Latin name still starts where the Arabic subtitle below it does.
        alignByLayoutDirection(name);
        column->addWidget(name);
        auto* setup =
            makeLabel(theme, QString(), theme.textTheme.bodySmall, this, Tone::onPrimaryFaded);
        column->addWidget(setup);
        column->addSpacing(28);
        // One glyph for each step, in page order. The loop below reads kStepCount of them, so a
        // further step needs a glyph here and a label in the `tr` function.
        static const AppIcon glyphs[] = {AppIcon::wavingHand, AppIcon::storefront,
                                         AppIcon::contactPhone, AppIcon::adminPanelSettings};
        for (int step = 0; step < kStepCount; ++step) {
            auto* entry = new StepEntry(container_, glyphs[step], this);
            entry->setObjectName(QStringLiteral("onboardingSidebarStep"));
            entries_.push_back(entry);
            column->addWidget(entry);
            column->addSpacing(6);
        }
        column->addStretch();
        back_ = new QPushButton(this);
        back_->setObjectName(QStringLiteral("onboardingSidebarBack"));
        setButtonVariant(back_, AppButtonVariant::text);
        QPalette palette = back_->palette();
        palette.setColor(QPalette::ButtonText, Qt::white);
        back_->setPalette(palette);
        pointBack();
        back_->setStyleSheet(QStringLiteral("color: white;"));
        connect(back_, &QPushButton::clicked, this, [back] { back(); });
        column->addWidget(back_, 0, Qt::AlignLeft);
        // `setup` is captured as a pointer because no member keeps it. The function uses widgets
        // of this sidebar and must not run after the sidebar is gone.
        tr.add([this, setup](const AppLocalizations& t) {
            setup->setText(t.quickSetup());
            // The indices 0 to 3 need a kStepCount of at least 4.
            entries_[0]->setText(t.welcome());
            entries_[1]->setText(t.business());
            entries_[2]->setText(t.details());
            entries_[3]->setText(t.administrator());
            back_->setText(t.back());
            // A new language may read the other way.
            pointBack();
        });
    }
    // The back arrow toward the start side of the layout (the right in Arabic), in white.
    void pointBack() {
        back_->setIcon(appIcon(back_->isRightToLeft() ? AppIcon::arrowForward : AppIcon::arrowBack,
                               Qt::white, 18));
    }
    // Pages count from 0. With index 2, steps 0 and 1 are done, step 2 is current and step 3 is
    // later. All entries are told on each call; those whose state stays the same do not animate.
    void setPageIndex(int index) {
        for (int step = 0; step < int(entries_.size()); ++step)
            entries_[step]->setState(step, index);
        // No way back from the first page.
        back_->setVisible(index > 0);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme scheme = container_.read(appThemeProvider).colorScheme;
        // Spans the present rectangle from corner to corner, so it is built anew at each paint and
        // follows a resize.
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, scheme.primary);
        gradient.setColorAt(1, tertiaryOrSecondary(scheme));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(rect(), 20, 20);
    }

private:
    // One step: a small circle and the label, styled as done, current or later.
    class StepEntry : public QWidget {
    public:
        StepEntry(ProviderContainer& container, AppIcon glyph, QWidget* parent)
            : QWidget(parent), container_(container), glyph_(glyph) {
            setFixedHeight(44);
            // Serves as a clock from 0 to 1 over 250 ms: each tick asks for a repaint, and
            // paintEvent turns the value into an opacity.
            animation_ = new QVariantAnimation(this);
            animation_->setDuration(250);
            animation_->setStartValue(0.0);
            animation_->setEndValue(1.0);
            connect(animation_, &QVariantAnimation::valueChanged, this, [this] { update(); });
        }
        void setText(const QString& text) {
            text_ = text;
            // The label is painted rather than held by a child widget, so assistive tools learn it
            // only from this name.
            setAccessibleName(text);
            update();
        }
        void setState(int step, int pageIndex) {
            // 0 is done, 1 is current, 2 is later. On page 1, step 0 gives 0, step 1 gives 1 and
            // step 3 gives 2.
            const int state = step < pageIndex ? 0 : step == pageIndex ? 1 : 2;
            // Without this, each page change would fade all the entries again, not just those that
            // change.
            if (state == state_) return;
            state_ = state;
            setProperty("stepState", state == 0   ? QStringLiteral("done")
                                     : state == 1 ? QStringLiteral("current")
                                                  : QStringLiteral("later"));
            // Does nothing while a fade is still running, so a second quick change shows its new
            // state at the opacity already reached instead of starting over.
            animation_->start();
        }

    protected:
        void paintEvent(QPaintEvent*) override {
            const AppTheme theme = container_.read(appThemeProvider);
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            // The animation's value counts only during a fade; an entry at rest is drawn at full
            // strength.
            const qreal t = animation_->state() == QAbstractAnimation::Running
                                ? animation_->currentValue().toReal()
                                : 1.0;
            // Starts at 0.4, so the entry never vanishes: halfway through, t = 0.5 gives 0.7. Set
            // before the first drawing call, so background, circle and label fade together.
            painter.setOpacity(0.4 + 0.6 * t);
            if (state_ == 1) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(255, 255, 255, 56));
                painter.drawRoundedRect(rect(), 12, 12);
            }
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            // A circle of 28 pixels, 8 from the start edge: from the right, 36 is the circle plus
            // that margin. In the fixed height of 44 it begins at y = 8.
            const QRectF circle(rtl ? width() - 36 : 8, (height() - 28) / 2.0, 28, 28);
            const QColor white(Qt::white);
            const QColor faded(255, 255, 255, 128);
            painter.setPen(Qt::NoPen);
            if (state_ == 0) {
                painter.setBrush(white);
                painter.drawEllipse(circle);
                // Taking 6 off each side leaves 16 of the 28 pixels for the icon.
                paintAppIcon(painter, circle.adjusted(6, 6, -6, -6), AppIcon::checkCircle,
                             theme.colorScheme.primary);
            } else {
                painter.setBrush(state_ == 1 ? QColor(255, 255, 255, 64)
                                             : QColor(255, 255, 255, 24));
                painter.drawEllipse(circle);
                paintAppIcon(painter, circle.adjusted(6, 6, -6, -6), glyph_,
                             state_ == 1 ? white : faded);
            }
            QFont font = theme.textTheme.labelLarge.font();
            font.setBold(state_ == 1);
            painter.setFont(font);
            painter.setPen(state_ == 2 ? faded : white);
            // Leaves 12 pixels between circle and label on either side. For a width of 200, left
            // to right, the circle ends at 36 and the text runs from 48 to 196; right to left, the
            // circle begins at 164 and the text runs from 8 to 152.
            const QRectF textBox =
                rtl ? QRectF(8, 0, circle.left() - 20, height())
                    : QRectF(circle.right() + 12, 0, width() - circle.right() - 16, height());
            // The painter mirrors a plain right alignment in a right-to-left window, which
            // would put the label at the far end from its circle.
            painter.drawText(textBox,
                             layoutAlignedTextFlags(layoutDirection(), text_,
                                                    Qt::AlignLeading | Qt::AlignVCenter),
                             text_);
        }

    private:
        ProviderContainer& container_;
        AppIcon glyph_;
        QString text_;
        // Matches none of the three states, so the first setState() always gets through, even for
        // a step that is done.
        int state_ = -1;
        QVariantAnimation* animation_;
    };

    ProviderContainer& container_;
    // In page order, so an index is a step. The sidebar owns the entries as their parent; the
    // vector only points to them.
    std::vector<StepEntry*> entries_;
    QPushButton* back_;
};

}  // namespace onboarding
