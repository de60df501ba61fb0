/*
 * Checks that a drop-down, a spin box and a slider leave the mouse wheel to the scrolling page
 * around them until they have the focus. The guard is installed once, before the controls are
 * made. Each control then sits on an overlong page in a scroll area of its own and gets the same
 * notch twice, first without the focus and then with it. Value and scroll bar are both compared
 * after each notch, so a notch that moves both of them, or neither, fails.
 */
#include "shared/scrolling_wheel_guard.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>
#include <memory>

namespace {

// One notch of the wheel, turned towards the user, over the middle of `target`.
void wheelOver(QWidget* target) {
    const QPointF local = QRectF(target->rect()).center();
    // Qt counts a wheel turn in eighths of a degree, so -120 is one notch of 15 degrees, and the
    // minus sign scrolls down. sendEvent delivers it before returning, so the caller can read the
    // values at once.
    QWheelEvent notch(local, target->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &notch);
}

struct Control {
    const char* name;
    std::function<QWidget*()> make;
    std::function<int(QWidget*)> value;
};

}  // namespace

TEST(ScrollingWheelGuard, AControlWithoutFocusLeavesTheWheelToThePageAndTakesItOnceFocused) {
    installScrollingWheelGuard();
    const std::vector<Control> controls = {
        {"drop-down",
         [] {
             auto* box = new QComboBox;
             // The first entry is current, so a notch down has somewhere to go; a notch up would
             // change nothing.
             box->addItems({"USD", "NGN", "EUR", "GBP"});
             return box;
         },
         [](QWidget* w) { return static_cast<QComboBox*>(w)->currentIndex(); }},
        {"spin box",
         [] {
             auto* spin = new QSpinBox;
             spin->setRange(0, 100);
             spin->setValue(50);
             return spin;
         },
         [](QWidget* w) { return static_cast<QSpinBox*>(w)->value(); }},
        {"slider",
         [] {
             auto* slider = new QSlider(Qt::Horizontal);
             slider->setRange(0, 100);
             slider->setValue(50);
             return slider;
         },
         [](QWidget* w) { return static_cast<QSlider*>(w)->value(); }},
    };
    for (const Control& c : controls) {
        QScrollArea area;
        area.resize(300, 200);
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        QWidget* control = c.make();
        column->addWidget(control);
        // Makes the page far taller than the 200 pixel area, so there is something to scroll.
        column->addSpacing(2000);
        area.setWidget(page);
        area.show();
        EXPECT_EQ(control->focusPolicy(), Qt::StrongFocus) << c.name;
        const int before = c.value(control);

        wheelOver(control);
        EXPECT_EQ(c.value(control), before) << c.name << " changed under a scrolling page";
        EXPECT_GT(area.verticalScrollBar()->value(), 0) << c.name << ": the page did not scroll";

        control->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return control->hasFocus(); }, 10000)) << c.name;
        // The first notch already moved the page, so the second is measured from here and not from
        // 0.
        const int scrolled = area.verticalScrollBar()->value();
        wheelOver(control);
        EXPECT_NE(c.value(control), before) << c.name << " ignored the wheel with focus";
        EXPECT_EQ(area.verticalScrollBar()->value(), scrolled) << c.name;
    }
}
