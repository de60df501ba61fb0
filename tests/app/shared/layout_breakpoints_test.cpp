/*
 * Pins the window widths at which padding, side cart and grid columns change, and the height of
 * the cart sheet, first with plain numbers and then through a widget, whose window supplies them.
 */
#include "shared/layout_breakpoints.h"

#include <gtest/gtest.h>

#include <QWidget>

TEST(LayoutBreakpoints, WidthEdges) {
    struct Case {
        int width;
        QMargins padding;
        bool sideCart;
        int columns;
    };
    // Widths come in pairs on either side of an edge, such as 599 and 600, so each limit belongs
    // to the larger size.
    const Case cases[] = {
        {0, {12, 8, 12, 8}, false, 2},     {599, {12, 8, 12, 8}, false, 2},
        {600, {16, 16, 16, 16}, false, 2}, {799, {16, 16, 16, 16}, false, 2},
        {800, {16, 16, 16, 16}, true, 3},  {1099, {16, 16, 16, 16}, true, 3},
        {1100, {16, 16, 16, 16}, true, 4}, {1199, {16, 16, 16, 16}, true, 4},
        {1200, {24, 24, 24, 24}, true, 4}, {1399, {24, 24, 24, 24}, true, 4},
        {1400, {24, 24, 24, 24}, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(screenPadding(c.width), c.padding);
        EXPECT_EQ(useSideCart(c.width), c.sideCart);
        EXPECT_EQ(productGridCrossAxisCount(c.width), c.columns);
    }
}

TEST(LayoutBreakpoints, CartSheetHeight) {
    struct Case {
        int height;
        int topInset;
        int expected;
    };
    // 73 % of 300 is 219, which is raised to 240; at 200 that same minimum would overshoot the
    // window, so the window's height wins.
    const Case cases[] = {
        {1000, 0, 730},    // 73 % is the smaller
        {400, 0, 292},     // 73 % of 400
        {300, 0, 240},     // raised to the minimum
        {1000, 300, 640},  // the room under the inset is the smaller
        {200, 0, 200},     // lower than the minimum: never taller than the window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " inset " << c.topInset);
        EXPECT_EQ(cartSheetHeight(c.height, c.topInset), c.expected);
    }
}

TEST(LayoutBreakpoints, ReadTheWindowOfTheWidget) {
    QWidget window;
    window.resize(1250, 1000);
    auto* child = new QWidget(&window);
    // If the child's own 10 px were measured, the narrow padding and 2 columns would come back.
    child->resize(10, 10);
    EXPECT_EQ(screenPadding(child), QMargins(24, 24, 24, 24));
    EXPECT_TRUE(useSideCart(child));
    EXPECT_EQ(productGridCrossAxisCount(child), 4);
    EXPECT_EQ(cartSheetHeight(child), 730);
    // No widget counts as the narrowest layout; the cast picks the overload taking a widget.
    EXPECT_EQ(productGridCrossAxisCount(static_cast<QWidget*>(nullptr)), 2);
}
