#pragma once

#include "ui/theme/app_theme.h"

// Installs `theme` on the running application: the Fusion style (once), the theme's palette, its
// style sheet and the body font size. Every open window follows at once; no restart is needed.
// Must be called on the UI thread after the QApplication exists. Code that needs the theme
// reads it from the container (appThemeProvider), not from here.
void applyAppTheme(const AppTheme& theme);
