#pragma once

#include "core/state/provider_container.h"
#include "shared/app_theme_switch.h"

// Shows `theme` as the root view does.
inline void showTheme(ProviderContainer& container, const AppTheme& theme) {
    showAppTheme(container, theme);
}
