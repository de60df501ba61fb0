/*
 * Defines the one shared provider through which the current theme is read.
 */
#include "ui/theme/app_theme_provider.h"

const AppThemeProvider appThemeProvider(QStringLiteral("appThemeProvider"));
