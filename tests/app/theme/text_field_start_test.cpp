#include "ui/theme/text_field_start.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QWidget>

// A field's logical alignment becomes the absolute side of its layout direction, and follows a
// change of direction; a side the code chose itself stays.
TEST(TextFieldStart, LogicalAlignmentsBecomeTheSidesOfTheLayout) {
    struct Case {
        Qt::Alignment given;
        Qt::LayoutDirection direction;
        Qt::Alignment side;
    };
    const Case cases[] = {
        {Qt::AlignLeft, Qt::LeftToRight, Qt::AlignLeft},
        {Qt::AlignLeft, Qt::RightToLeft, Qt::AlignRight},
        {Qt::AlignRight, Qt::RightToLeft, Qt::AlignLeft},  // the end side of an Arabic field
        {Qt::AlignHCenter, Qt::RightToLeft, Qt::AlignHCenter},
        {Qt::AlignAbsolute | Qt::AlignLeft, Qt::RightToLeft, Qt::AlignLeft},  // chosen by code
    };
    for (const Case& c : cases) {
        QWidget parent;
        parent.setLayoutDirection(c.direction);
        auto* field = new QLineEdit(&parent);
        field->setAlignment(c.given | Qt::AlignVCenter);
        keepTextFieldAtLayoutStart(field);
        EXPECT_EQ(field->alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute, c.side)
            << int(c.given) << " " << int(c.direction);
    }
}

TEST(TextFieldStart, ADirectionChangeMovesTheStart) {
    QWidget parent;
    auto* field = new QLineEdit(&parent);
    keepTextFieldAtLayoutStart(field);
    EXPECT_TRUE(field->alignment() & Qt::AlignLeft);
    parent.setLayoutDirection(Qt::RightToLeft);
    EXPECT_TRUE(field->alignment() & Qt::AlignRight);
    parent.setLayoutDirection(Qt::LeftToRight);
    EXPECT_TRUE(field->alignment() & Qt::AlignLeft);
}
