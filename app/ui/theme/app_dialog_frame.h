#pragma once

class QWidget;
struct AppTheme;

// Every dialog of the app is a frameless window painted in the theme's rounded shape, and while
// it shows, a scrim dims the window behind it. One application-wide hook does this for each
// dialog as it is made, so no dialog has to ask for it.
//
// The system's own dialogs (print, save, open) keep their window frame and stay out of the
// app's style sheet: the code that opens one holds a SystemDialogScope
// (core/services/system_dialog_scope.h) while it does.
// Installing again keeps the one hook and gives it `theme`.
void installAppDialogFrame(const AppTheme& theme);

// Whether the hook gave `widget` the app's dialog shape.
bool isFramedAppDialog(const QWidget* widget);
// The scrim currently dimming `window`, if a framed dialog shows over it.
QWidget* dialogScrimOf(const QWidget* window);
