#include "shared/centred_tab_bar.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "shared/app_icon.h"

namespace {

// Stretched over a wide bar, each tab keeps its icon right before its label, the two
// centred in the tab; right to left the icon comes first from the right.
TEST(CentredTabBar, TheIconSitsBesideItsLabelInTheMiddleOfTheTab) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        CentredTabBar bar;
        bar.setLayoutDirection(direction);
        bar.setExpanding(true);
        bar.setIconSize(QSize(20, 20));
        bar.addTab(appIcon(AppIcon::kitchen, Qt::black, 20), QStringLiteral("Queue"));
        bar.addTab(appIcon(AppIcon::history, Qt::black, 20), QStringLiteral("Order history"));
        bar.resize(1200, 48);
        bar.show();
        QCoreApplication::processEvents();
        for (int i = 0; i < bar.count(); ++i) {
            SCOPED_TRACE(i);
            const QRect tab = bar.tabRect(i);
            const QRect icon = bar.iconRect(i);
            const int text = bar.fontMetrics().horizontalAdvance(bar.tabText(i));
            ASSERT_TRUE(tab.contains(icon));
            // The icon and the label span no more than their own widths and the gap.
            const int block = icon.width() + 8 + text;
            EXPECT_LE(std::abs(tab.center().x() - icon.center().x()), block / 2 + 1);
            const int label = bar.labelCentre(i).x();
            if (direction == Qt::LeftToRight) {
                EXPECT_LT(icon.center().x(), label);
            } else {
                EXPECT_GT(icon.center().x(), label);
            }
            EXPECT_NEAR(std::abs(label - icon.center().x()), icon.width() / 2 + 8 + text / 2, 2);
        }
    }
}

}  // namespace
