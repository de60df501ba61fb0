#include "shared/back_arrow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QToolButton>

#include "shared/app_icon.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/apply_app_theme.h"

namespace {

QImage drawn(const QIcon& icon) { return icon.pixmap(QSize(22, 22), 1.0).toImage(); }

// One arrow for every pushed page: toward the start side of its layout, redrawn when the
// direction changes and when the app's theme does, so a page opened in dark shows a dark
// theme's arrow no more once the app is light.
TEST(BackArrow, PointsToTheStartSideAndFollowsTheTheme) {
    applyAppTheme(AppTheme::dark());
    QToolButton button;
    showBackArrow(&button);
    const QColor darkInk = AppTheme::dark().colorScheme.onSurface;
    EXPECT_EQ(drawn(button.icon()), drawn(appIcon(AppIcon::arrowBack, darkInk, 22)));

    button.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(drawn(button.icon()), drawn(appIcon(AppIcon::arrowForward, darkInk, 22)));

    applyAppTheme(AppTheme::light());
    QCoreApplication::processEvents();
    const QColor lightInk = AppTheme::light().colorScheme.onSurface;
    EXPECT_EQ(drawn(button.icon()), drawn(appIcon(AppIcon::arrowForward, lightInk, 22)));
}

}  // namespace
