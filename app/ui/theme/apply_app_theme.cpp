/*
 * Keeps the theme on show in one process-wide object and pushes it into the application's style,
 * font, palette and style sheet. Long-lived pieces remember the brightness they were made in and
 * compare it with that object: adoptAppliedTheme replaces a whole kept theme,
 * followingAppliedTheme maps a single colour from one scheme to the other.
 */
#include "ui/theme/apply_app_theme.h"

#include <QApplication>
#include <QStyle>

#include "ui/theme/app_dialog_frame.h"
#include "ui/theme/app_style.h"
#include "ui/theme/app_style_sheet.h"

namespace {

// One object, created light on first use and overwritten in place: a reference from
// appliedAppTheme() shows the new theme after a switch, a copy does not.
AppTheme& appliedTheme() {
    static AppTheme theme = AppTheme::light();
    return theme;
}

AppBrightness applied() { return appliedTheme().colorScheme.brightness; }

// Every role, in one order: a colour found under two roles maps through the first.
constexpr QColor AppColorScheme::*kRoles[] = {
    &AppColorScheme::onSurface,
    &AppColorScheme::onSurfaceVariant,
    &AppColorScheme::primary,
    &AppColorScheme::onPrimary,
    &AppColorScheme::primaryContainer,
    &AppColorScheme::onPrimaryContainer,
    &AppColorScheme::secondary,
    &AppColorScheme::onSecondary,
    &AppColorScheme::secondaryContainer,
    &AppColorScheme::onSecondaryContainer,
    &AppColorScheme::tertiary,
    &AppColorScheme::onTertiary,
    &AppColorScheme::tertiaryContainer,
    &AppColorScheme::onTertiaryContainer,
    &AppColorScheme::error,
    &AppColorScheme::onError,
    &AppColorScheme::errorContainer,
    &AppColorScheme::onErrorContainer,
    &AppColorScheme::surface,
    &AppColorScheme::surfaceContainerLowest,
    &AppColorScheme::surfaceContainerLow,
    &AppColorScheme::surfaceContainer,
    &AppColorScheme::surfaceContainerHigh,
    &AppColorScheme::surfaceContainerHighest,
    &AppColorScheme::outline,
    &AppColorScheme::outlineVariant,
    &AppColorScheme::inverseSurface,
    &AppColorScheme::onInverseSurface,
    &AppColorScheme::inversePrimary,
};

// Taken from finished themes, not the raw schemes, so the roles include the fallbacks a widget
// would have seen. Built once and kept.
const AppColorScheme& schemeOf(AppBrightness brightness) {
    static const AppColorScheme light = AppTheme::light().colorScheme;
    static const AppColorScheme dark = AppTheme::dark().colorScheme;
    return brightness == AppBrightness::light ? light : dark;
}

}  // namespace

AppBrightness appliedThemeBrightness() { return applied(); }

const AppTheme& appliedAppTheme() { return appliedTheme(); }

void recordAppliedAppTheme(const AppTheme& theme) { appliedTheme() = theme; }

// Compares brightness alone, so another theme of the same brightness does not count as a switch.
bool adoptAppliedTheme(AppTheme& kept, AppBrightness& madeIn) {
    if (madeIn == applied()) return false;
    kept = appliedTheme();
    madeIn = applied();
    return true;
}

// An icon tinted with the light onSurface at alpha 120 comes back, once dark is applied, as the
// dark onSurface at alpha 120.
QColor followingAppliedTheme(const QColor& color, AppBrightness madeIn) {
    if (madeIn == applied() || !color.isValid()) return color;
    const AppColorScheme& from = schemeOf(madeIn);
    for (const auto role : kRoles) {
        // rgb() leaves out the alpha, so a translucent tint still finds its role.
        if ((from.*role).rgb() != color.rgb()) continue;
        QColor now = schemeOf(applied()).*role;
        now.setAlpha(color.alpha());
        return now;
    }
    return color;
}

void applyAppTheme(const AppTheme& theme) {
    // Recorded before anything is restyled, so code that runs during the steps below already reads
    // the new theme.
    appliedTheme() = theme;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Without a QApplication the theme is still recorded, but nothing is styled.
    if (!app) return;
    if (auto* style = qobject_cast<AppStyle*>(app->style())) {
        style->setTheme(theme);
    } else {
        app->setStyle(new AppStyle(theme));
    }
    installAppDialogFrame(theme);
    // Starts from the current application font, so only the size changes and the family stays.
    QFont font = QApplication::font();
    font.setPixelSize(theme.textTheme.bodyMedium.pixelSize);
    QApplication::setFont(font);
    QApplication::setPalette(appPalette(theme));
    app->setStyleSheet(appStyleSheet(theme));
}
