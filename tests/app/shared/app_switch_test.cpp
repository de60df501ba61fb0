#include "shared/app_switch.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "core/theme/apply_app_theme.h"
#include "shared/ui_motion.h"
#include "support/ui/widget_pixels.h"

namespace {

// The knob's centre, found as the column of knob-coloured pixels on the middle row.
int knobCentre(AppSwitch& s, const QColor& knob) {
    const QImage image = renderWidget(&s);
    int sum = 0, count = 0;
    const int y = s.height() / 2;
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, y).rgb() == knob.rgb()) {
            sum += x;
            ++count;
        }
    }
    return count ? sum / count : -1;
}

}  // namespace

// On slides the knob to the end side, mirrored right to left; a click flips it, a disabled
// switch ignores the click.
TEST(AppSwitchTest, ClicksFlipItAndTheKnobSitsAtTheEndWhenOn) {
    setMotionEnabled(false);
    struct Restore {
        ~Restore() { setMotionEnabled(true); }
    } restore;
    const AppColorScheme& scheme = activeAppTheme().colorScheme;
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        AppSwitch s;
        s.setLayoutDirection(direction);
        s.resize(s.sizeHint());
        s.show();
        QSignalSpy clicked(&s, &AppSwitch::clicked);
        QTest::mouseClick(&s, Qt::LeftButton);
        ASSERT_EQ(clicked.count(), 1);
        EXPECT_TRUE(s.isChecked());
        EXPECT_TRUE(clicked.at(0).at(0).toBool());
        const int on = knobCentre(s, scheme.onPrimary);
        ASSERT_GE(on, 0);
        if (direction == Qt::LeftToRight) {
            EXPECT_GT(on, s.width() / 2);
        } else {
            EXPECT_LT(on, s.width() / 2);
        }
        s.setEnabled(false);
        QTest::mouseClick(&s, Qt::LeftButton);
        EXPECT_TRUE(s.isChecked());
        EXPECT_EQ(clicked.count(), 1);
    }
}
