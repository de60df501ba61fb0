#include "shared/app_label.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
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
    auto holdsItsLetters = [label] {
        return label->height() >= label->sizeHint().height() &&
               label->contentsRect().height() >= inkHeight(label);
    };
    EXPECT_TRUE(QTest::qWaitFor(holdsItsLetters, 60000)) << label->height();

    label->setText(QStringLiteral("إضافة مُنتَج جديد شدّة"));
    EXPECT_TRUE(QTest::qWaitFor(holdsItsLetters, 60000)) << label->height();
}

// A minimum that a bigger font raised comes down again with the font, so the column does
// not keep the room of a layout it has left.
TEST(AppLabelTest, TheMinimumFollowsTheFontBackDown) {
    const AppTheme theme = AppTheme::light();
    QWidget window;
    auto* column = new QWidget(&window);
    auto* layout = new QVBoxLayout(column);
    QLabel* label =
        makeLabel(theme, QStringLiteral("Current order"), theme.textTheme.titleMedium, column);
    layout->addWidget(label);
    layout->addStretch(1);
    column->setGeometry(0, 0, 300, 200);
    window.resize(300, 200);
    QFont font = label->font();
    font.setPixelSize(16);
    label->setFont(font);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return label->minimumHeight() > 0; }, 60000));
    const int small = label->minimumHeight();
    ASSERT_TRUE(QTest::qWaitFor([&] { return label->height() == small; }, 60000));
    font.setPixelSize(28);
    label->setFont(font);
    ASSERT_TRUE(QTest::qWaitFor([&] { return label->height() > small; }, 60000));
    font.setPixelSize(16);
    label->setFont(font);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return label->minimumHeight() == small && label->height() == small; }, 60000))
        << label->minimumHeight() << " " << label->height();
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
    layout->activate();
    EXPECT_EQ(fixed->height(), 6);
    EXPECT_EQ(fixed->minimumHeight(), 6);
    EXPECT_EQ(tall->minimumHeight(), 60);
    tall->setText(QStringLiteral("Subtotal"));
    layout->activate();
    EXPECT_EQ(tall->minimumHeight(), 60);
}

}  // namespace
