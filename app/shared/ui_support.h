#pragma once

#include <QWidget>
#include <functional>

#include "shared/app_label.h"

class AppLocalizations;

// The language and mount state of a screen, for the sign-in, shell and onboarding screens.

// The catalogue of the nearest language scope; English outside any scope.
const AppLocalizations& textsFor(const QObject* context);
// Calls onChange whenever the language of the scope above `widget` changes; the connection
// ends with the widget. A widget without a scope yet is connected when it is placed under one,
// and onChange runs then too.
void onLanguageChanged(QWidget* widget, std::function<void()> onChange);

// A screen the gate has taken down: asynchronous work that ends afterwards must not touch it.
void markUnmounted(QWidget* widget);
bool isMounted(const QWidget* widget);
