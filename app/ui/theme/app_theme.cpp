/*
 * Builds the light and dark themes from their colour schemes. light() and dark() each hand a
 * scheme to _base, which fills the optional roles it finds unset, derives the text styles through
 * _textTheme, and then works out the measures of the widgets from both. The order matters: later
 * steps read the filled scheme, the card colour and the text styles set before them. Back in
 * light() or dark(), only the page background is replaced, by a fixed colour.
 */
#include "ui/theme/app_theme.h"

namespace {

// A default-constructed QColor is invalid, and that is how a role the scheme leaves out is
// recognised here.
QColor orFallback(const QColor& color, const QColor& fallback) {
    return color.isValid() ? color : fallback;
}

// One step of the type scale: size, weight, letter spacing, line height (as a multiple).
struct ScaleEntry {
    int size;
    int weight;
    qreal letterSpacing;
    qreal lineHeight;
};

// The braces fill AppTextStyle by position, and there the colour sits between weight and letter
// spacing, unlike in ScaleEntry.
AppTextStyle fromScale(const ScaleEntry& e, const QColor& color) {
    return AppTextStyle{e.size, e.weight, color, e.letterSpacing, e.lineHeight};
}

// Like the two helpers below, works on its own copy, so the text theme's style stays as it was and
// calls can be nested.
AppTextStyle withWeight(AppTextStyle s, int weight) {
    s.weight = weight;
    return s;
}

AppTextStyle withColor(AppTextStyle s, const QColor& color) {
    s.color = color;
    return s;
}

AppTextStyle withLineHeight(AppTextStyle s, qreal lineHeight) {
    s.lineHeight = lineHeight;
    return s;
}

}  // namespace

AppTextTheme AppTheme::_textTheme(const AppColorScheme& scheme, bool isLight) {
    // Both brightness sets of the scale differ only in colour, and every style's colour is
    // replaced below, so the flag only documents which set the look starts from.
    Q_UNUSED(isLight);
    const QColor on = scheme.onSurface;
    const QColor variant = scheme.onSurfaceVariant;
    AppTextTheme t;
    // The line height is written as pixels over font size: 57 px times 64.0 / 57 gives a 64 px
    // line. The .0 matters, since 64 / 57 in integers would be 1.
    t.displayLarge = fromScale({57, 700, -0.5, 64.0 / 57}, on);
    t.displayMedium = fromScale({45, 700, 0, 52.0 / 45}, on);
    t.displaySmall = fromScale({36, 600, 0, 44.0 / 36}, on);
    t.headlineLarge = fromScale({32, 700, -0.25, 40.0 / 32}, on);
    t.headlineMedium = fromScale({28, 600, 0, 36.0 / 28}, on);
    t.headlineSmall = fromScale({24, 600, 0, 32.0 / 24}, on);
    t.titleLarge = fromScale({22, 600, 0, 28.0 / 22}, on);
    t.titleMedium = fromScale({16, 600, 0.15, 24.0 / 16}, on);
    t.titleSmall = fromScale({14, 600, 0.1, 20.0 / 14}, on);
    t.bodyLarge = fromScale({16, 400, 0.5, 1.45}, on);
    t.bodyMedium = fromScale({14, 400, 0.25, 1.45}, on);
    t.bodySmall = fromScale({12, 400, 0.4, 1.4}, variant);
    t.labelLarge = fromScale({14, 600, 0.1, 20.0 / 14}, on);
    t.labelMedium = fromScale({12, 500, 0.5, 16.0 / 12}, variant);
    t.labelSmall = fromScale({11, 500, 0.5, 16.0 / 11}, variant);
    return t;
}

// Takes the scheme by value, so the brightness and the fallbacks go into a copy. They have to be
// set before that copy is stored in the theme, because readers of colorScheme rely on the filled
// roles too.
AppTheme AppTheme::_base(AppColorScheme scheme, AppBrightness brightness) {
    scheme.brightness = brightness;
    scheme.surfaceTint = orFallback(scheme.surfaceTint, scheme.primary);
    scheme.onSurfaceVariant = orFallback(scheme.onSurfaceVariant, scheme.onSurface);
    scheme.surfaceContainerHigh = orFallback(scheme.surfaceContainerHigh, scheme.surface);
    scheme.surfaceContainerHighest = orFallback(scheme.surfaceContainerHighest, scheme.surface);
    scheme.inverseSurface = orFallback(scheme.inverseSurface, scheme.onSurface);
    scheme.onInverseSurface = orFallback(scheme.onInverseSurface, scheme.surface);
    scheme.inversePrimary = orFallback(scheme.inversePrimary, scheme.onPrimary);

    const bool light = brightness == AppBrightness::light;
    const AppColorScheme& s = scheme;

    AppTheme t;
    t.colorScheme = scheme;
    t.scaffoldBackground = s.surface;
    // surfaceContainerLowest gets its fallback only here and stays unset in the stored scheme;
    // surfaceContainerHighest was already filled above.
    t.cardColor =
        light ? orFallback(s.surfaceContainerLowest, s.surface) : s.surfaceContainerHighest;
    t.textTheme = _textTheme(s, light);
    const AppTextTheme& text = t.textTheme;

    // Filled by position: elevation 0 at rest, 1 once content scrolls under the bar, title not
    // centred.
    t.appBar = {
        s.surface, s.onSurface, s.surfaceTint, 0, 1, false, withWeight(text.titleLarge, 600)};

    t.card = {t.cardColor,
              withOpacity(s.surfaceTint, 0.08),
              0,
              16,
              withOpacity(s.outline, light ? 0.35 : 0.50),
              1};

    // Also by position. The empty braces leave a colour invalid: here the border colour, unused at
    // width 0, and in the next two buttons the background, which makes them transparent.
    t.filledButton = {s.primary, s.onPrimary, QMargins(24, 16, 24, 16), QSize(48, 52), 14, 0, {}};
    t.outlinedButton = {{}, s.primary, QMargins(20, 14, 20, 14), QSize(48, 48), 14, 1.5, s.outline};
    // QSize() is an invalid size (-1 by -1), so a text button sets no minimum, unlike the 48-pixel
    // floors above.
    t.textButton = {{}, s.primary, QMargins(16, 12, 16, 12), QSize(), 12, 0, {}};

    AppInputMetrics& in = t.input;
    // Reads the card colour, so it has to come after cardColor is chosen; inputs and cards then
    // share one fill.
    in.fill = t.cardColor;
    in.contentPadding = 18;
    in.radius = 14;
    in.enabledBorderColor = s.outline;
    in.enabledBorderWidth = 1;
    in.focusedBorderColor = s.primary;
    in.focusedBorderWidth = 2;
    in.errorBorderColor = s.error;
    in.errorBorderWidth = 1.5;
    in.focusedErrorBorderColor = s.error;
    in.focusedErrorBorderWidth = 2;
    in.labelStyle = withColor(text.bodyLarge, s.onSurfaceVariant);
    // The three floating label styles share the bodySmall size and differ in colour and weight, so
    // a change of state does not change the label's font size.
    in.floatingLabelStyle = withWeight(withColor(text.bodySmall, s.onSurfaceVariant), 500);
    in.focusedFloatingLabelStyle = withWeight(withColor(text.bodySmall, s.primary), 600);
    in.errorFloatingLabelStyle = withWeight(withColor(text.bodySmall, s.error), 600);
    in.helperStyle = withLineHeight(withColor(text.bodySmall, s.onSurfaceVariant), 1.35);
    in.hintColor = withOpacity(s.onSurfaceVariant, 0.85);
    in.errorStyle = withLineHeight(withWeight(withColor(text.bodySmall, s.error), 600), 1.35);

    t.divider = {withOpacity(s.outline, 0.60), 1};

    // The snack bar uses the inverse roles, so it stands out from the page in both looks.
    t.snackBar.background = s.inverseSurface;
    t.snackBar.actionColor = s.inversePrimary;
    t.snackBar.disabledActionColor = withOpacity(s.onInverseSurface, 0.38);
    t.snackBar.contentStyle = withLineHeight(withColor(text.bodyMedium, s.onInverseSurface), 1.35);
    t.snackBar.elevation = 4;
    t.snackBar.radius = 14;
    t.snackBar.inset = QMargins(16, 0, 16, 20);
    t.snackBar.showCloseIcon = false;

    t.banner = {s.surfaceContainerHigh, s.outline,
                withLineHeight(withColor(text.bodyMedium, s.onSurface), 1.35),
                QMargins(20, 16, 20, 16)};

    t.progress = {s.primary, s.surfaceContainerHighest, s.surfaceContainerHighest};
    t.dialog = {s.surfaceContainerHigh, 20};
    return t;
}

AppTheme AppTheme::light() {
    AppTheme t = _base(appLightColorScheme(), AppBrightness::light);
    // Overrides the page background only: the app bar keeps the scheme's surface, which _base has
    // already copied into it.
    t.scaffoldBackground = QColor::fromRgb(0xF8FAFC);
    return t;
}

AppTheme AppTheme::dark() {
    AppTheme t = _base(appDarkColorScheme(), AppBrightness::dark);
    t.scaffoldBackground = QColor::fromRgb(0x0B1020);
    return t;
}
