#pragma once

#include <QWidget>
#include <functional>

#include "shared/app_label.h"

class AppLocalizations;

// The language and mount state of a screen, for the sign-in, shell and onboarding screens.

// The catalogue of the nearest language scope; English outside any scope.
const AppLocalizations& textsFor(const QObject* context);
// Calls onChange once when `widget` first finds the language scope of its window (at once
// after the caller returns when it has one already, else when it is placed in a window that
// has one), and then whenever that language changes; the connection ends with the widget.
void onLanguageChanged(QWidget* widget, std::function<void()> onChange);

// A screen the gate has taken down: asynchronous work that ends afterwards must not touch it.
void markUnmounted(QWidget* widget);
bool isMounted(const QWidget* widget);
