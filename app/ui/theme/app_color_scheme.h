#pragma once

#include <QColor>

enum class AppBrightness { light, dark };

// The colour roles of one theme. A role left as an invalid QColor is "not given";
// AppTheme fills the optional ones from their fallbacks.
struct AppColorScheme {
    AppBrightness brightness = AppBrightness::light;

    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor tertiary;
    QColor onTertiary;
    QColor tertiaryContainer;
    QColor onTertiaryContainer;
    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor onErrorContainer;
    QColor surface;
    QColor onSurface;
    QColor surfaceContainerLowest;
    QColor surfaceContainerLow;
    QColor surfaceContainer;
    QColor surfaceContainerHigh;
    QColor surfaceContainerHighest;
    QColor onSurfaceVariant;
    QColor outline;
    QColor outlineVariant;
    QColor shadow;
    QColor scrim;
    QColor inverseSurface;
    QColor onInverseSurface;
    QColor inversePrimary;
    QColor surfaceTint;
};

// The indigo-over-slate schemes of the app.
AppColorScheme appLightColorScheme();
AppColorScheme appDarkColorScheme();

// `color` with its alpha replaced by `opacity` (0..1).
QColor withOpacity(QColor color, qreal opacity);
