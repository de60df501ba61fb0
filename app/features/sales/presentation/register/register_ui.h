#pragma once

#include <QColor>
#include <QString>

#include "shared/app_icon.h"
#include "ui/theme/app_text_theme.h"

class AppLocalizations;
class QLabel;
class QObject;
class QPushButton;
class QToolButton;
class QWidget;
struct AppTheme;

// Small shared pieces of the register's views.

// The catalogue of the view's language; English outside any language scope.
const AppLocalizations& registerTexts(const QObject* context);

// Sets the font of a text style and a text colour (the style's when none is given).
void applyTextStyle(QWidget* widget, const AppTextStyle& style, const QColor& color = QColor());

// A flat icon button with a tooltip (also its accessible name).
QToolButton* makeIconButton(AppIcon icon, const QString& tooltip, const QColor& color,
                            int iconSize = 22, QWidget* parent = nullptr);

// A small round count badge in the error colour of `theme`, laid over the top-right corner
// of `host`. Hidden for 0.
class QLabel* makeCountBadge(const AppTheme& theme, QWidget* host);
void setBadgeCount(QLabel* badge, int count);
