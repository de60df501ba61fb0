#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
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
