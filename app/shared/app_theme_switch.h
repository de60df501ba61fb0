#pragma once

#include <functional>

#include "core/state/provider_container.h"
#include "ui/theme/app_theme.h"

class QWidget;

// Shows `theme` in the whole app while screens stay open: the container's theme first, so the
// pieces that restyle themselves read the new one, then the application's style, palette and
// style sheet, then every toned label of every window in the new colours (installing the style
// sheet polishes every widget again, which drops the colours labels were given earlier).
void showAppTheme(ProviderContainer& container, const AppTheme& theme);

// Calls `restyle` with the container's new theme each time it changes, for the pieces of
// `widget` that paint with a theme colour of their own (style sheets, icons, painted fills).
// The subscription ends with the widget.
void onThemeChanged(QWidget* widget, ProviderContainer& container,
                    std::function<void(const AppTheme&)> restyle);
