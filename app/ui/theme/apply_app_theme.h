#pragma once

#include "ui/theme/app_theme.h"

// Installs `theme` on the running application: the Fusion style (once), the theme's palette, its
// style sheet and the body font size. Every open window follows at once; no restart is needed.
// Must be called on the UI thread after the QApplication exists. Code that needs the theme
// reads it from the container (appThemeProvider), not from here.
void applyAppTheme(const AppTheme& theme);

// The brightness of the theme applyAppTheme installed last (light before the first call).
AppBrightness appliedThemeBrightness();
// That theme itself.
const AppTheme& appliedAppTheme();
// Records `theme` as the one on show ahead of applyAppTheme, for a switch whose pieces restyle
// themselves before the application's style follows.
void recordAppliedAppTheme(const AppTheme& theme);
// For a piece that keeps a copy of the theme it was built in and paints with it: once the app
// has switched its theme since `madeIn` (the applied brightness when the copy was taken), the
// copy becomes the theme on show and `madeIn` its brightness. True when it did. A piece given
// another theme than the app's (a container's own) keeps it until the app switches.
bool adoptAppliedTheme(AppTheme& kept, AppBrightness& madeIn);

// A colour taken from a role of the scheme of `madeIn`, as the same role of the theme on show
// now, with its own alpha; any other colour, or one made in the theme on show, as it is. For
// pieces built once that paint a theme colour long after (a tinted icon), so that they follow
// a switch of the theme without being built again.
QColor followingAppliedTheme(const QColor& color, AppBrightness madeIn);
