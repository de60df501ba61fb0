#pragma once

#include <QPalette>
#include <QString>

#include "ui/theme/app_theme.h"

// The Qt palette of a theme: every role taken from the theme's colour table.
QPalette appPalette(const AppTheme& theme);

// The one application style sheet of a theme, generated from the same colour table as the
// palette: buttons, inputs, cards, dialogs, chips, switches and the shared UI kit.
QString appStyleSheet(const AppTheme& theme);

// A colour as a style sheet value: #rrggbb when opaque, else rgba(r, g, b, alpha 0..255).
QString qssColor(const QColor& color);
