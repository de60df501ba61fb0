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
#include "core/theme/app_style_roles.h"
#include "core/theme/apply_app_theme.h"
#include "l10n/app_localizations.h"
#include "shared/app_label.h"
#include "shared/ui_support.h"

namespace pin_login {

// The brand panel of the wide layout.
class BrandPanel : public QWidget {
public:
    BrandPanel(const AppConfig& config, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("pinLoginBrandPanel"));
        setMinimumHeight(420);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(40, 40, 40, 40);
        layout->addStretch();
        auto* logo = new QLabel(this);
        const QPixmap image(appAssetFilePath(config.logoAsset()));
        if (!image.isNull()) {
            logo->setPixmap(image.scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
        layout->addWidget(logo, 0, Qt::AlignHCenter);
        auto* name = makeLabel(config.displayName, activeAppTheme().textTheme.displaySmall, this,
                               Tone::onPrimary);
        name->setObjectName(QStringLiteral("pinLoginBrandName"));
        name->setFont(fontOf(activeAppTheme().textTheme.displaySmall, true));
        name->setAlignment(Qt::AlignCenter);
        layout->addWidget(name);
        layout->addStretch();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme& scheme = activeAppTheme().colorScheme;
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, scheme.primary);
        gradient.setColorAt(1, scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(rect(), 24, 24);
    }
};

}  // namespace pin_login
