#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTabBar>
#include <QToolButton>

#include "ui/theme/apply_app_theme.h"

// The overflow "⋮" button draws no menu arrow of Qt's over its icon; menus are rounded
// surfaces, their corners see through to the window below.
TEST(MenuStyle, OverflowButtonsShowNoArrowAndMenusAreRounded) {
    applyAppTheme(AppTheme::light());
    QWidget window;
    auto make = [&window](bool withMenu) {
        auto* button = new QToolButton(&window);
        button->setAutoRaise(true);
        button->setFixedSize(36, 36);
        button->setPopupMode(QToolButton::InstantPopup);
        if (withMenu) button->setMenu(new QMenu(button));
        button->ensurePolished();
        return button;
    };
    // Drawn alike: the one with a menu paints no arrow in its corner.
    EXPECT_EQ(make(true)->grab().toImage(), make(false)->grab().toImage());
    QMenu menu(&window);
    menu.addAction(QStringLiteral("Rename"));
    menu.ensurePolished();
    EXPECT_TRUE(menu.testAttribute(Qt::WA_TranslucentBackground));
}

// A tab bar takes the theme: the selected tab is underlined in the primary colour, the other
// is not, in both themes.
TEST(MenuStyle, TabBarsUnderlineTheSelectedTabInThePrimaryColour) {
    for (const AppTheme& theme : {AppTheme::light(), AppTheme::dark()}) {
        applyAppTheme(theme);
        QTabBar tabs;
        tabs.setExpanding(true);
        tabs.addTab(QStringLiteral("Queue"));
        tabs.addTab(QStringLiteral("Order history"));
        tabs.setFixedSize(400, 48);
        tabs.show();
        QApplication::processEvents();
        const QImage image = tabs.grab().toImage();
        const QRect first = tabs.tabRect(0);
        const QRect second = tabs.tabRect(1);
        const QColor primary = theme.colorScheme.primary;
        EXPECT_EQ(image.pixelColor(first.center().x(), first.bottom() - 1).name(), primary.name());
        EXPECT_NE(image.pixelColor(second.center().x(), second.bottom() - 1).name(),
                  primary.name());
    }
    applyAppTheme(AppTheme::light());
}
