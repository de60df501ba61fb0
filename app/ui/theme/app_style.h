#pragma once

#include <QFontMetrics>
#include <QProxyStyle>

#include "ui/theme/app_theme.h"

// The app's widget style: Fusion, with the controls the style sheet cannot draw well in the
// theme's shape. Check boxes marked as switches (appRole "switch") get a pill-shaped track
// with a knob that sits at the end side when on; other check boxes a rounded box with a check
// mark; drop-down arrows a chevron; text fields start at the layout's start side; a button's
// text too long for its room ends in an ellipsis, with the whole text in its tooltip. Colours
// come from the theme it holds; applying another theme gives the same style the new one, so a
// theme switch needs no new style.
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
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal,
                      bool enabled, const QString& text,
                      QPalette::ColorRole textRole = QPalette::NoRole) const override;
    // Text fields keep their text and caret at the layout's start side (text_field_start.h).
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;
    void unpolish(QWidget* widget) override;
    using QProxyStyle::unpolish;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppTheme theme_;
};

// Whether the check box is drawn as a switch (appRole "switch"): the app's one switch, so every
// switch keeps a check box's keyboard focus, accessible role and state, and signals.
bool isSwitchCheckBox(const QWidget* widget);

// The text a push button shows in `room` pixels: the whole text when it fits, else its start
// and an ellipsis ("&&", an "&" shown as written, stays one).
QString fittedButtonText(const QString& text, int room, const QFontMetrics& metrics);
