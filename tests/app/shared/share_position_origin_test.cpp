/*
 * Checks which rectangle sharePositionOrigin gives: a shown widget's own place in its window, the
 * whole window when the widget is not shown in it, the screen when the window is not shown either,
 * and a 1 by 1 rectangle for null.
 */
#include "shared/share_position_origin.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TEST(SharePositionOrigin, ShownButtonGivesItsRectangleInTheWindow) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(30, 40, 30, 40);
    auto* inner = new QWidget;
    auto* innerColumn = new QVBoxLayout(inner);
    innerColumn->setContentsMargins(5, 5, 5, 5);
    auto* share = new QPushButton(QStringLiteral("Share"));
    innerColumn->addWidget(share);
    innerColumn->addStretch();
    column->addWidget(inner);
    column->addStretch();
    window.resize(500, 300);
    window.show();
    EXPECT_EQ(sharePositionOrigin(share), QRect(share->mapTo(&window, QPoint()), share->size()));
    // The margins add up: 30 + 5 from the left and 40 + 5 from the top.
    EXPECT_EQ(sharePositionOrigin(share).topLeft(), QPoint(35, 45));
}

TEST(SharePositionOrigin, FallsBackToTheWindowThenTheScreen) {
    QWidget window;
    window.resize(640, 480);
    window.show();
    // A child added to a window that is already visible stays hidden until it is shown itself.
    auto* notYetShown = new QPushButton(QStringLiteral("Share"), &window);
    EXPECT_EQ(sharePositionOrigin(notYetShown), QRect(0, 0, 640, 480));

    QWidget hidden;
    auto* button = new QPushButton(&hidden);
    const QScreen* screen = button->screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(sharePositionOrigin(button), QRect(QPoint(), screen->size()));

    EXPECT_EQ(sharePositionOrigin(nullptr), QRect(0, 0, 1, 1));
}
