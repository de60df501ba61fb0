#pragma once

#include <QProxyStyle>

#include "ui/theme/app_theme.h"

// The app's widget style: Fusion, with the controls the style sheet cannot draw well in the
// theme's shape. Check boxes marked as switches (appRole "switch") get a pill-shaped track
// with a knob that sits at the end side when on; other check boxes a rounded box with a check
// mark; drop-down arrows a chevron; text fields start at the layout's start side. Colours come from
// the theme it holds; applying another theme gives the same style the new one, so a theme switch
// needs no new style.
class AppStyle : public QProxyStyle {
    Q_OBJECT

public:
    explicit AppStyle(AppTheme theme);

    const AppTheme& theme() const { return theme_; }
    void setTheme(AppTheme theme);

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    // Text fields keep their text and caret at the layout's start side (text_field_start.h).
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;

private:
    AppTheme theme_;
};

// Whether the check box is drawn as a switch (appRole "switch"): the app's one switch, so every
// switch keeps a check box's keyboard focus, accessible role and state, and signals.
bool isSwitchCheckBox(const QWidget* widget);
