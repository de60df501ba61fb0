#include "shared/layout_start_text.h"

#include <gtest/gtest.h>

#include <QTimer>

// A label that already owns other objects (a timer, a child widget) is still aligned by its
// layout direction, and asking twice keeps one helper with the latest side.
TEST(LayoutStartTextTest, ALabelWithOtherChildrenFollowsTheDirection) {
    QLabel label(QStringLiteral("Cola"));
    new QTimer(&label);
    new QLabel(&label);
    alignByLayoutDirection(&label, Qt::AlignLeading | Qt::AlignVCenter);
    const int before = label.children().size();
    alignByLayoutDirection(&label, Qt::AlignTrailing | Qt::AlignVCenter);
    EXPECT_EQ(label.children().size(), before) << "one helper per label";

    const Qt::Alignment horizontal = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter;
    EXPECT_EQ(label.alignment() & horizontal, Qt::Alignment(Qt::AlignRight));
    label.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(label.alignment() & horizontal, Qt::Alignment(Qt::AlignLeft));
    EXPECT_TRUE(label.alignment().testFlag(Qt::AlignAbsolute));
    label.setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(label.alignment() & horizontal, Qt::Alignment(Qt::AlignRight));
}
