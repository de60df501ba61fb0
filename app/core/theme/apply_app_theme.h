#pragma once

#include "core/theme/app_theme.h"

// Installs `theme` on the running application: the Fusion style (once), the theme's palette, its
// style sheet and the body font size. Every open window follows at once; no restart is needed.
// Must be called on the UI thread after the QApplication exists.
void applyAppTheme(const AppTheme& theme);

// The theme last applied (the light theme before any call).
const AppTheme& activeAppTheme();
