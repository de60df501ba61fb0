/*
 * Describes a complete look as plain values: the colour scheme, the text styles and a struct of
 * colours and sizes for each kind of widget. A caller gets an AppTheme from light() or dark(),
 * which have the private _base fill it, and then reads its fields or copies it. Nothing links a
 * copy to its source, so a copy kept across a theme switch goes on showing the old look.
 */
#pragma once

#include <QColor>
#include <QMargins>
#include <QSize>

#include "ui/theme/app_color_scheme.h"
#include "ui/theme/app_text_theme.h"

// _base fills this struct by position, as it does the card, button, divider, banner, progress and
// dialog structs. A field added or moved here must be matched there, or values land in the wrong
// members.
struct AppBarMetrics {
    QColor background;
    QColor foreground;
    QColor surfaceTint;
    int elevation = 0;
    int scrolledUnderElevation = 1;
    bool centerTitle = false;
    AppTextStyle titleStyle;
};

struct AppCardMetrics {
    QColor color;
    QColor surfaceTint;
    int elevation = 0;
    int radius = 16;
    QColor borderColor;
    qreal borderWidth = 1;
};

struct AppButtonMetrics {
    QColor background;  // invalid: transparent
    QColor foreground;
    QMargins padding;
    QSize minimumSize;
    int radius = 0;
    qreal borderWidth = 0;
    QColor borderColor;
};

// Filled by name in _base. Error and focus can hold together, hence a border of its own for that
// case: 2 wide like the focused one, in the error colour.
struct AppInputMetrics {
    QColor fill;
    int contentPadding = 18;
    int radius = 14;
    QColor enabledBorderColor;
    qreal enabledBorderWidth = 1;
    QColor focusedBorderColor;
    qreal focusedBorderWidth = 2;
    QColor errorBorderColor;
    qreal errorBorderWidth = 1.5;
    QColor focusedErrorBorderColor;
    qreal focusedErrorBorderWidth = 2;
    AppTextStyle labelStyle;
    AppTextStyle floatingLabelStyle;         // neither focused nor in error
    AppTextStyle focusedFloatingLabelStyle;  // focused, no error
    AppTextStyle errorFloatingLabelStyle;    // in error, focused or not
    AppTextStyle helperStyle;
    QColor hintColor;
    AppTextStyle errorStyle;
};

struct AppDividerMetrics {
    QColor color;
    int thickness = 1;
};

struct AppSnackBarMetrics {
    QColor background;
    QColor actionColor;
    QColor disabledActionColor;
    AppTextStyle contentStyle;
    int elevation = 4;
    int radius = 14;
    QMargins inset{16, 0, 16, 20};
    bool showCloseIcon = false;
};

struct AppBannerMetrics {
    QColor background;
    QColor dividerColor;
    AppTextStyle contentStyle;
    QMargins padding{20, 16, 20, 16};
};

struct AppProgressMetrics {
    QColor color;
    QColor linearTrackColor;
    QColor circularTrackColor;
};

struct AppDialogMetrics {
    QColor background;
    int radius = 20;
};

// One of the app's two looks. Built fresh on each call of light() or dark(); a pure function of
// the constant schemes.
struct AppTheme {
    // Holds the scheme after _base has filled its fallbacks, not the raw one it was given.
    AppColorScheme colorScheme;
    QColor scaffoldBackground;
    // Cards and filled inputs: lowest container on the light page, highest on the dark one.
    QColor cardColor;
    AppTextTheme textTheme;
    AppBarMetrics appBar;
    AppCardMetrics card;
    AppButtonMetrics filledButton;
    AppButtonMetrics outlinedButton;
    AppButtonMetrics textButton;
    AppInputMetrics input;
    AppDividerMetrics divider;
    AppSnackBarMetrics snackBar;
    AppBannerMetrics banner;
    AppProgressMetrics progress;
    AppDialogMetrics dialog;

    // Reads the brightness _base stamped on the scheme, so it agrees with the branch taken for the
    // card colour.
    bool isLight() const { return colorScheme.brightness == AppBrightness::light; }

    static AppTheme light();
    static AppTheme dark();

private:
    friend struct AppThemeTestAccess;
    static AppTheme _base(AppColorScheme scheme, AppBrightness brightness);
    // The result depends on the scheme alone; isLight does not change it.
    static AppTextTheme _textTheme(const AppColorScheme& scheme, bool isLight);
};
