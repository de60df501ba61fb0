#pragma once

#include <QColor>
#include <QString>

#include "core/theme/app_text_theme.h"
#include "features/sales/presentation/register/register_glyphs.h"

class AppLocalizations;
class QLabel;
class QObject;
class QPushButton;
class QToolButton;
class QWidget;

// Small shared pieces of the register's views.

// The catalogue of the view's language; English outside any language scope.
const AppLocalizations& registerTexts(const QObject* context);

// The active theme's colours and text styles.
struct RegisterPalette {
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer, error, surface,
        surfaceContainer, surfaceContainerHigh, onSurface, onSurfaceVariant, outlineVariant, card;
};
RegisterPalette registerPalette();
const AppTextTheme& registerTextTheme();

// A label in a text style, optionally in a colour other than the style's.
QLabel* makeStyledLabel(const QString& text, const AppTextStyle& style, QWidget* parent = nullptr,
                        const QColor& color = QColor());
void applyTextStyle(QWidget* widget, const AppTextStyle& style, const QColor& color = QColor());

// A flat icon button with a tooltip (also its accessible name).
QToolButton* makeGlyphButton(RegisterGlyph glyph, const QString& tooltip, const QColor& color,
                             int iconSize = 22, QWidget* parent = nullptr);

// A small round count badge in the error colour, laid over the top-right corner of `host`.
// Hidden for 0.
class QLabel* makeCountBadge(QWidget* host);
void setBadgeCount(QLabel* badge, int count);
