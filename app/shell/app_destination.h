#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "shared/app_icon.h"

// One navigation destination of the shell. The screen is made when the destination is shown
// and destroyed when another one is chosen.
struct AppDestination {
    QString label;
    AppIcon icon = AppIcon::pointOfSale;
    // Shown while the destination is the one on screen.
    AppIcon selectedIcon = AppIcon::pointOfSale;
    // Made inside the parent it is shown in, so that it finds the app's language and theme
    // from its first line on.
    std::function<QWidget*(QWidget* parent)> screen;
    int badgeCount = 0;
    // In the More sheet instead of the bottom bar; the rail still lists it.
    bool inMoreMenu = false;
};
