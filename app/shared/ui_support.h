#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>
#include <functional>

class AppLocalizations;
struct AppConfig;
class AppLocalizationsScope;
class QLabel;
struct AppTextStyle;

// Small helpers shared by the sign-in, shell and onboarding screens.

// The catalogue of the nearest language scope; English outside any scope.
const AppLocalizations& textsFor(const QObject* context);
// Calls onChange whenever the language of the scope above `widget` changes; the connection
// ends with the widget. A widget without a scope yet is connected when it is placed under one,
// and onChange runs then too.
void onLanguageChanged(QWidget* widget, std::function<void()> onChange);

// Colour roles of labels and glyphs that the theme decides; applyTones sets them for every
// marked child of root from the theme now active.
enum class Tone { normal, muted, error, primary, onPrimary, onPrimaryFaded, warning };
void setTone(QWidget* widget, Tone tone);
void applyTones(QWidget* root);
QColor toneColor(Tone tone);

QLabel* makeLabel(const QString& text, const AppTextStyle& style, QWidget* parent,
                  Tone tone = Tone::normal);
QFont fontOf(const AppTextStyle& style, bool bold = false);
// The build's logo, scaled into a square of `size`; empty when the asset is missing.
QLabel* makeLogoLabel(const AppConfig& config, int size, const QString& objectName,
                      QWidget* parent);

// A screen the gate has taken down: asynchronous work that ends afterwards must not touch it.
void markUnmounted(QWidget* widget);
bool isMounted(const QWidget* widget);
