/*
 * Builds and styles small widgets shared by the register's views. The count badge works in two
 * steps: makeCountBadge creates it hidden, and setBadgeCount later fills, places and shows it.
 */
#include "features/sales/presentation/register/register_ui.h"

#include <QLabel>
#include <QToolButton>
#include <algorithm>

#include "l10n/app_localizations.h"
#include "shared/ui_support.h"
#include "ui/theme/app_theme.h"

const AppLocalizations& registerTexts(const QObject* context) { return textsFor(context); }

void applyTextStyle(QWidget* widget, const AppTextStyle& style, const QColor& color) {
    widget->setFont(style.font(widget->font()));
    const QColor c = color.isValid() ? color : style.color;
    if (c.isValid()) {
        // This replaces the widget's whole style sheet, so a sheet set earlier is lost and further
        // rules must be set afterwards in one piece with the colour.
        widget->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;").arg(c.name(QColor::HexArgb)));
    }
}

QToolButton* makeIconButton(AppIcon icon, const QString& tooltip, const QColor& color, int iconSize,
                            QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(appIcon(icon, color, iconSize));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QLabel* makeCountBadge(const AppTheme& theme, QWidget* host) {
    auto* badge = new QLabel(host);
    badge->setObjectName(QStringLiteral("countBadge"));
    badge->setAlignment(Qt::AlignCenter);
    // Clicks on the badge go on to the host beneath it.
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 8px; "
                                        "font-size: 10px; font-weight: 600; padding: 0 4px;")
                             .arg(theme.colorScheme.error.name()));
    badge->setMinimumSize(16, 16);
    badge->hide();
    return badge;
}

void setBadgeCount(QLabel* badge, int count) {
    badge->setText(QString::number(count));
    badge->adjustSize();
    // The place depends on the new text's width, hence adjustSize first. A host 40 wide with a
    // badge 16 wide gives x = 22; a host narrower than the badge gives 0. The place is worked out
    // only in this call, not when the host changes size.
    badge->move(std::max(0, badge->parentWidget()->width() - badge->width() - 2), 2);
    badge->setVisible(count > 0);
    badge->raise();
}
