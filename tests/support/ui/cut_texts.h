#pragma once

#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringList>

#include "ui/theme/app_theme.h"

class QWidget;

// The app's theme installed as the running app has it (style, palette, style sheet, font), so
// texts are measured as they are drawn; the application's own look comes back at the end.
class ScopedAppTheme {
public:
    explicit ScopedAppTheme(const AppTheme& theme = AppTheme::light());
    ~ScopedAppTheme();
    ScopedAppTheme(const ScopedAppTheme&) = delete;
    ScopedAppTheme& operator=(const ScopedAppTheme&) = delete;

private:
    QString styleSheet_;
    QPalette palette_;
    QFont font_;
};

// The texts under `root` that do not fit the rectangle they are drawn in, one line each
// ("<object name or class> '<text>' needs 120 px, has 96"), for the labels, buttons, check
// boxes and field hints the person can see. A widget that elides on purpose carries the mark of
// shared/elided_on_purpose.h and is left out.
QStringList cutTexts(const QWidget* root);

// The one-line labels under `root` whose letters reach higher and lower than the label is
// high, as marks above and below Arabic letters do when the label is sized for another font.
QStringList lettersCutAtTopOrBottom(const QWidget* root);
