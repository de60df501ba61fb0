#include "shared/app_label.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/theme/app_theme.h"

namespace {

int inkHeight(const QLabel* label) {
    return label->fontMetrics().tightBoundingRect(label->text()).height();
}

// A column given less height than its labels ask for still leaves each label the height of
// its letters, also after its text changes to Arabic with marks above and below; the column
// only runs past its room.
TEST(AppLabelTest, ACrowdedColumnLeavesALabelTheHeightOfItsLetters) {
    const AppTheme theme = AppTheme::light();
    // Not a window, so nothing holds the column itself at the size its layout needs.
    QWidget window;
    auto* column = new QWidget(&window);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 20, 0, 20);
    QLabel* label =
        makeLabel(theme, QStringLiteral("BASIC INFORMATION"), theme.textTheme.labelMedium, column);
    layout->addWidget(label);
    column->setGeometry(0, 0, 200, 44);
    window.resize(200, 44);
    window.show();
    QApplication::processEvents();
    EXPECT_GE(label->height(), label->sizeHint().height());
    EXPECT_GE(label->contentsRect().height(), inkHeight(label));

    label->setText(QStringLiteral("إضافة مُنتَج جديد شدّة"));
    QApplication::processEvents();
    EXPECT_GE(label->height(), label->sizeHint().height());
    EXPECT_GE(label->contentsRect().height(), inkHeight(label));
}

// A height the caller chose stays theirs.
TEST(AppLabelTest, AHeightTheCallerSetIsKept) {
    const AppTheme theme = AppTheme::light();
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    QLabel* fixed = makeLabel(theme, QStringLiteral("Total"), theme.textTheme.labelMedium, &column);
    fixed->setFixedHeight(6);
    QLabel* tall = makeLabel(theme, QStringLiteral("Total"), theme.textTheme.labelMedium, &column);
    tall->setMinimumHeight(60);
    layout->addWidget(fixed);
    layout->addWidget(tall);
    column.show();
    QApplication::processEvents();
    EXPECT_EQ(fixed->height(), 6);
    EXPECT_EQ(fixed->minimumHeight(), 6);
    EXPECT_EQ(tall->minimumHeight(), 60);
    tall->setText(QStringLiteral("Subtotal"));
    layout->activate();
    EXPECT_EQ(tall->minimumHeight(), 60);
}

}  // namespace
