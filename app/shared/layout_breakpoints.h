#pragma once

#include <QMargins>
#include <QSize>

class QWidget;

// Responsive sizes from the app window's logical size. The widget overloads read the size of the
// widget's window (0 x 0 without one).

// Page margins: 24 from 1200 px wide, 16 from 600, else 12 left and right and 8 top and bottom.
QMargins screenPadding(int windowWidth);
QMargins screenPadding(const QWidget* context);

// The register shows its cart beside the products from 800 px wide, else in a sheet.
bool useSideCart(int windowWidth);
bool useSideCart(const QWidget* context);

// The cart sheet's height: the smaller of the room under the top inset (less 60) and 73 % of the
// window, at least 240 and never more than the window.
int cartSheetHeight(int windowHeight, int topInset = 0);
int cartSheetHeight(const QWidget* context);

// Product grid columns: 5 from 1400 px wide, 4 from 1100, 3 from 800, else 2.
int productGridCrossAxisCount(int windowWidth);
int productGridCrossAxisCount(const QWidget* context);
