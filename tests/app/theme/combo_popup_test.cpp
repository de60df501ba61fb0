#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QTest>

#include "ui/theme/apply_app_theme.h"

// A drop-down's open list is a rounded surface: its corners see through to the window below.
// The current choice is a row in the theme's secondary container colour from edge to edge,
// not a box framed in grey; the other rows are of the list's own colour. In both themes.
TEST(ComboPopup, TheOpenListIsRoundedAndHighlightsTheCurrentChoiceInTheThemesColours) {
    for (const AppTheme& theme : {AppTheme::light(), AppTheme::dark()}) {
        SCOPED_TRACE(theme.isLight() ? "light" : "dark");
        applyAppTheme(theme);
        QWidget window;
        window.resize(400, 300);
        auto* box = new QComboBox(&window);
        box->addItems(
            {QStringLiteral("All users"), QStringLiteral("Amina Diallo"), QStringLiteral("Li")});
        box->setCurrentIndex(1);
        box->setGeometry(20, 20, 300, 44);
        window.show();
        QApplication::processEvents();
        box->showPopup();
        QAbstractItemView* view = box->view();
        ASSERT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }));
        QWidget* popup = view->window();
        EXPECT_TRUE(popup->testAttribute(Qt::WA_TranslucentBackground));

        const QColor highlight = theme.colorScheme.secondaryContainer;
        const QRect current = view->visualRect(view->model()->index(1, 0));
        const QRect other = view->visualRect(view->model()->index(2, 0));
        const QPoint offset = view->viewport()->mapTo(popup, QPoint(0, 0));
        const int y = current.center().y() + offset.y();
        // The list is taken once it shows the current row, however long it takes to open.
        QImage image;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                image = popup->grab().toImage();
                return image.pixelColor(current.center() + offset).name() == highlight.name();
            },
            60000));
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "a square corner";
        for (const int x : {current.left() + 4, current.center().x(), current.right() - 4}) {
            EXPECT_EQ(image.pixelColor(x + offset.x(), y).name(), highlight.name()) << x;
        }
        EXPECT_NE(image.pixelColor(other.center() + offset).name(), highlight.name());
        box->hidePopup();
    }
    applyAppTheme(AppTheme::light());
}
