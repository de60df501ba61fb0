/*
 * Checks how the light theme dresses dialogs and switch check boxes, by their flags and by the
 * pixels they paint. Before each test the fixture applies the theme and shows a 600 × 400 window,
 * through which the dialog tests look for the scrim. One dialog is made as the app's own and one
 * inside a SystemDialogScope; the switches are drawn as boxes without a parent.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "core/services/system_dialog_scope.h"
#include "support/ui/widget_pixels.h"
#include "ui/theme/app_dialog_frame.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/apply_app_theme.h"

namespace {

class DialogFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        applyAppTheme(AppTheme::light());
        window.resize(600, 400);
        window.show();
    }
    QWidget window;
};

TEST_F(DialogFrameTest, AnAppDialogIsFramelessOverAScrimThatLeavesWithIt) {
    auto* dialog = new QDialog(&window);
    dialog->resize(200, 120);
    // These hold before show(): the frame comes with the dialog's creation, the scrim with its
    // showing.
    EXPECT_TRUE(isFramedAppDialog(dialog));
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(dialogScrimOf(&window), nullptr);

    dialog->show();
    QWidget* scrim = dialogScrimOf(&window);
    ASSERT_NE(scrim, nullptr);
    EXPECT_EQ(scrim->geometry(), window.rect());
    window.resize(700, 500);
    EXPECT_EQ(scrim->geometry(), window.rect());

    // The corners outside the rounded shape stay clear; the middle has the dialog colour.
    const QImage image = dialog->grab().toImage();
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    // Half of 200 × 120 gives the pixel (100, 60).
    EXPECT_EQ(QColor(image.pixel(100, 60)).rgb(), AppTheme::light().dialog.background.rgb());

    dialog->hide();
    // No event loop runs here, so pending deleteLater() calls are carried out by hand before the
    // scrim is looked for again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dialogScrimOf(&window), nullptr);
    delete dialog;
}

TEST_F(DialogFrameTest, SystemDialogsAndTheirOwnDialogsKeepTheirFrameAndCompactButtons) {
    // Declared before the dialog and so destroyed after it, since the dialog works on this
    // printer.
    QPrinter printer;
    std::unique_ptr<QPrintDialog> print;
    {
        // The scope closes before any check, so the exemption has to be settled at construction
        // and outlast it.
        SystemDialogScope scope;
        print = std::make_unique<QPrintDialog>(&printer, &window);
    }
    EXPECT_FALSE(isFramedAppDialog(print.get()));
    EXPECT_FALSE(print->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Made after the scope has ended: its parent is what exempts it.
    auto* inner = new QDialog(print.get());
    EXPECT_FALSE(isFramedAppDialog(inner));

    print->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(print.get()));
    EXPECT_EQ(dialogScrimOf(&window), nullptr);
    // Every button of the system's dialog shows its whole text.
    for (QPushButton* button : print->findChildren<QPushButton*>()) {
        if (!button->isVisible()) continue;
        // The mnemonic mark is not painted as a character, so "&Print" is measured as "Print".
        const QString text = button->text().remove(QLatin1Char('&'));
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(text))
            << text.toStdString();
    }
    print->hide();
}

TEST_F(DialogFrameTest, ASwitchDrawsItsKnobAtTheEndSideWhenOnAndMirrorsRightToLeft) {
    const AppColorScheme& s = AppTheme::light().colorScheme;
    struct Case {
        bool on;
        Qt::LayoutDirection direction;
        bool knobAtRight;
    };
    const Case cases[] = {
        {true, Qt::LeftToRight, true},
        {false, Qt::LeftToRight, false},
        {true, Qt::RightToLeft, false},
        {false, Qt::RightToLeft, true},
    };
    for (const Case& c : cases) {
        QCheckBox box;
        box.setProperty(kAppRoleProperty, QStringLiteral("switch"));
        box.setLayoutDirection(c.direction);
        box.setChecked(c.on);
        box.resize(box.sizeHint());
        box.show();
        const QImage image = renderWidget(&box);
        // The indicator is 52 × 32 at the start side of the box, as the kit's own switch.
        const int left = c.direction == Qt::LeftToRight ? 0 : box.width() - 52;
        const int y = box.height() / 2;
        const QColor knob = c.on ? s.onPrimary : s.outline;
        // The two sample points mirror each other: 52 - 16 = 36. In a right-to-left box 120 wide,
        // left is 68 and an "on" knob is sampled at 68 + 16 = 84.
        const QColor atKnob(image.pixel(left + (c.knobAtRight ? 36 : 16), y));
        const QColor atOtherEnd(image.pixel(left + (c.knobAtRight ? 16 : 36), y));
        EXPECT_EQ(hex(atKnob), hex(knob)) << c.on << int(c.direction);
        EXPECT_NE(hex(atOtherEnd), hex(knob)) << c.on << int(c.direction);
    }
}

}  // namespace
