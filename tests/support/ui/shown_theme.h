#pragma once

#include "core/state/provider_container.h"
#include "ui/theme/app_theme_provider.h"
#include "ui/theme/apply_app_theme.h"

// Shows `theme` as the root view does: the container's theme first, for the screens that read
// it when the new look reaches them, then the application's style, palette and style sheet.
inline void showTheme(ProviderContainer& container, const AppTheme& theme) {
    notifierOf(container, appThemeProvider).set(theme);
    applyAppTheme(theme);
}
