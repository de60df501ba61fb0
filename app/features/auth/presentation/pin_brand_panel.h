/*
 * Stacks the logo above the display name, centred between two stretches, and paints a rounded
 * gradient behind them. The constructor reads the theme once to style the label, while
 * paintEvent() reads it from the container at every paint, so the gradient takes up a changed
 * theme at the next repaint.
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

#include "core/config/app_config.h"
#include "core/state/provider_container.h"
#include "l10n/app_localizations.h"
#include "shared/app_label.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace pin_login {

// The brand panel of the wide layout.
class BrandPanel : public QWidget {
public:
    BrandPanel(ProviderContainer& container, const AppConfig& config, QWidget* parent)
        : QWidget(parent), container_(container) {
        const AppTheme theme = container_.read(appThemeProvider);
        setObjectName(QStringLiteral("pinLoginBrandPanel"));
        setMinimumHeight(420);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(40, 40, 40, 40);
        layout->addStretch();
        auto* logo = new QLabel(this);
        const QPixmap image(appAssetFilePath(config.logoAsset()));
        // A logo that could not be loaded gives a null pixmap. The label is still added, only
        // without a picture.
        if (!image.isNull()) {
            // Fitted into 96 by 96 without distortion: an image of 200 by 100 becomes 96 by 48.
            logo->setPixmap(image.scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
        layout->addWidget(logo, 0, Qt::AlignHCenter);
        auto* name = makeLabel(theme, config.displayName, theme.textTheme.displaySmall, this,
                               Tone::onPrimary);
        name->setObjectName(QStringLiteral("pinLoginBrandName"));
        name->setFont(fontOf(theme.textTheme.displaySmall, true));
        name->setAlignment(Qt::AlignCenter);
        layout->addWidget(name);
        layout->addStretch();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme scheme = container_.read(appThemeProvider).colorScheme;
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, scheme.primary);
        // A scheme may leave its tertiary colour unset, which makes it invalid; the gradient then
        // ends in the secondary colour.
        gradient.setColorAt(1, scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(rect(), 24, 24);
    }

private:
    // Held by reference and read at each paint, so the container must outlive the panel.
    ProviderContainer& container_;
};

}  // namespace pin_login
