/*
 * Builds the light and dark palettes as plain values: each builder starts from an empty scheme,
 * sets the brightness and gives every role a fixed colour. The two share no state and can be
 * called in any order. Since no role is left invalid, the fallbacks for roles that are not given
 * do not come into play for these two schemes.
 */
#include "ui/theme/app_color_scheme.h"

namespace {

// fromRgb ignores the alpha byte and gives an opaque colour, so six-digit values are enough here.
QColor rgb(QRgb value) { return QColor::fromRgb(value); }

}  // namespace

// The old alpha is dropped, not multiplied: 0.38 on a colour at 0.5 gives 0.38, not 0.19.
QColor withOpacity(QColor color, qreal opacity) {
    color.setAlphaF(float(opacity));
    return color;
}

AppColorScheme appLightColorScheme() {
    AppColorScheme s;
    s.brightness = AppBrightness::light;
    s.primary = rgb(0x4F46E5);
    s.onPrimary = rgb(0xFFFFFF);
    s.primaryContainer = rgb(0xE0E7FF);
    s.onPrimaryContainer = rgb(0x1E1B4B);
    s.secondary = rgb(0x2563EB);
    s.onSecondary = rgb(0xFFFFFF);
    s.secondaryContainer = rgb(0xDBEAFE);
    s.onSecondaryContainer = rgb(0x1E3A8A);
    s.tertiary = rgb(0x7C3AED);
    s.onTertiary = rgb(0xFFFFFF);
    s.tertiaryContainer = rgb(0xEDE9FE);
    s.onTertiaryContainer = rgb(0x4C1D95);
    s.error = rgb(0xEF4444);
    s.onError = rgb(0xFFFFFF);
    s.errorContainer = rgb(0xFEE2E2);
    s.onErrorContainer = rgb(0x7F1D1D);
    s.surface = rgb(0xF8FAFC);
    s.onSurface = rgb(0x0F172A);
    s.surfaceContainerLowest = rgb(0xFFFFFF);
    s.surfaceContainerLow = rgb(0xFBFDFF);
    s.surfaceContainer = rgb(0xF8FAFC);
    s.surfaceContainerHigh = rgb(0xF1F5F9);
    // The light containers do not darken right to the end: after 0xF1F5F9 the highest is white
    // again, the same as the lowest.
    s.surfaceContainerHighest = rgb(0xFFFFFF);
    s.onSurfaceVariant = rgb(0x64748B);
    s.outline = rgb(0xE2E8F0);
    s.outlineVariant = rgb(0xF1F5F9);
    s.shadow = withOpacity(rgb(0x000000), 0.20);
    s.scrim = withOpacity(rgb(0x000000), 0.60);
    s.inverseSurface = rgb(0x0F172A);
    s.onInverseSurface = rgb(0xF8FAFC);
    s.inversePrimary = rgb(0x818CF8);
    s.surfaceTint = rgb(0x4F46E5);
    return s;
}

AppColorScheme appDarkColorScheme() {
    AppColorScheme s;
    s.brightness = AppBrightness::dark;
    s.primary = rgb(0x818CF8);
    s.onPrimary = rgb(0x1E1B4B);
    s.primaryContainer = rgb(0x3730A3);
    s.onPrimaryContainer = rgb(0xE0E7FF);
    s.secondary = rgb(0x60A5FA);
    s.onSecondary = rgb(0x082F49);
    // The secondary, tertiary and error containers swap the light scheme's container and
    // on-container colours.
    s.secondaryContainer = rgb(0x1E3A8A);
    s.onSecondaryContainer = rgb(0xDBEAFE);
    s.tertiary = rgb(0xA78BFA);
    s.onTertiary = rgb(0x2E1065);
    s.tertiaryContainer = rgb(0x4C1D95);
    s.onTertiaryContainer = rgb(0xEDE9FE);
    s.error = rgb(0xF87171);
    s.onError = rgb(0x450A0A);
    s.errorContainer = rgb(0x7F1D1D);
    s.onErrorContainer = rgb(0xFEE2E2);
    s.surface = rgb(0x0B1020);
    s.onSurface = rgb(0xF1F5F9);
    s.surfaceContainerLowest = rgb(0x0B1020);
    s.surfaceContainerLow = rgb(0x0F1424);
    s.surfaceContainer = rgb(0x12172A);
    s.surfaceContainerHigh = rgb(0x161B2E);
    s.surfaceContainerHighest = rgb(0x1A1F36);
    s.onSurfaceVariant = rgb(0x94A3B8);
    s.outline = rgb(0x334155);
    s.outlineVariant = rgb(0x1E293B);
    // Opaque here, while the light scheme's shadow has an alpha of 0.20.
    s.shadow = rgb(0x000000);
    s.scrim = withOpacity(rgb(0x000000), 0.80);
    s.inverseSurface = rgb(0xF8FAFC);
    s.onInverseSurface = rgb(0x0F172A);
    // The light scheme's primary; the light scheme in turn uses this one's primary as its inverse.
    s.inversePrimary = rgb(0x4F46E5);
    s.surfaceTint = rgb(0x818CF8);
    return s;
}
