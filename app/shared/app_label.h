#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include "ui/theme/app_text_theme.h"

class QLabel;
class QWidget;
struct AppConfig;
struct AppTheme;

// Colour roles of labels and icons that the theme decides; applyTones sets them for every
// marked child of root from `theme`.
enum class Tone { normal, muted, error, primary, onPrimary, onPrimaryFaded, warning };
void setTone(QWidget* widget, Tone tone, const AppTheme& theme);
void applyTones(QWidget* root, const AppTheme& theme);
QColor toneColor(Tone tone, const AppTheme& theme);

// A plain-text label in a text style. Its colour is the tone's in `theme`, kept in step with
// the theme by applyTones.
QLabel* makeLabel(const AppTheme& theme, const QString& text, const AppTextStyle& style,
                  QWidget* parent = nullptr, Tone tone = Tone::normal);
// The same in a fixed colour; an invalid colour leaves the style's own (or the palette's).
QLabel* makeLabel(const QString& text, const AppTextStyle& style, QWidget* parent,
                  const QColor& color);

QFont fontOf(const AppTextStyle& style, bool bold = false);

// The build's logo, scaled into a square of `size`; empty when the asset is missing.
QLabel* makeLogoLabel(const AppConfig& config, int size, const QString& objectName,
                      QWidget* parent);
