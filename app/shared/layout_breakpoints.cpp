/*
 * Each size is a function of the window's width or height alone, and its widget overload reads
 * that number and delegates, so the thresholds stand in one place.
 */
#include "shared/layout_breakpoints.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

QSize windowSize(const QWidget* context) {
    // Without a widget the overloads fall to their narrowest tier, such as 2 product columns.
    if (!context) return QSize(0, 0);
    const QWidget* window = context->window();
    return window ? window->size() : QSize(0, 0);
}

}  // namespace

QMargins screenPadding(int w) {
    if (w >= 1200) return QMargins(24, 24, 24, 24);
    if (w >= 600) return QMargins(16, 16, 16, 16);
    return QMargins(12, 8, 12, 8);
}

QMargins screenPadding(const QWidget* context) {
    return screenPadding(windowSize(context).width());
}

bool useSideCart(int w) { return w >= 800; }

bool useSideCart(const QWidget* context) { return useSideCart(windowSize(context).width()); }

int cartSheetHeight(int h, int topInset) {
    // At 800 high with no inset, room is 740 and 73 % is 584, so the sheet gets 584. At 200 high
    // the smaller value is 140, raised to 240 and then capped at 200.
    const double room = double(h) - topInset - 52 - 8;
    const double height = std::min(room, 0.73 * h);
    // Raised to the minimum first, then capped: a window lower than 240 gets a sheet of its own
    // height rather than one taller than itself.
    const double raised = std::max(height, 240.0);
    return int(std::lround(std::min(raised, double(h))));
}

int cartSheetHeight(const QWidget* context) {
    return cartSheetHeight(windowSize(context).height(), 0);
}

int productGridCrossAxisCount(int w) {
    if (w >= 1400) return 5;
    if (w >= 1100) return 4;
    if (w >= 800) return 3;
    return 2;
}

int productGridCrossAxisCount(const QWidget* context) {
    return productGridCrossAxisCount(windowSize(context).width());
}
