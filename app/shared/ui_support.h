#pragma once

#include <QWidget>
#include <functional>

#include "shared/app_label.h"

class AppLocalizations;

// The language and mount state of a screen, for the sign-in, shell and onboarding screens.

// The catalogue of the nearest language scope; English outside any scope.
const AppLocalizations& textsFor(const QObject* context);
// Calls onChange whenever the language of the scope of `widget`'s window changes; the
// connection ends with the widget. A widget without a scope yet (built without a parent, or
// outside the root view's tree) is connected when it is placed in a window that has one, and
// onChange runs then too; a widget that has one already fills its texts itself.
void onLanguageChanged(QWidget* widget, std::function<void()> onChange);

// A screen the gate has taken down: asynchronous work that ends afterwards must not touch it.
void markUnmounted(QWidget* widget);
bool isMounted(const QWidget* widget);
