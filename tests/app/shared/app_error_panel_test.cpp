/*
 * Checks the widgets that report an error: a centred panel with an optional retry button, the host
 * that swaps one panel for the next, and an inline line of icon and text. Most of it compares
 * geometry, so the widgets are shown in a window of known size first and measured afterwards.
 */
#include "shared/app_error_panel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "shared/app_error_host.h"
#include "shared/app_icon.h"
#include "shared/app_inline_error_text.h"
#include "ui/theme/apply_app_theme.h"

namespace {

// A shown window of the given size holding `content` as its only child.
struct Host {
    // The layout makes `content` a child of `window`, which deletes it when the Host goes out of
    // scope, so `content` must come from new and must not be deleted by the test. The size is set
    // before show(), so the first layout already uses it.
    Host(QWidget* content, QSize size) {
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(content);
        window.resize(size);
        window.show();
    }
    QWidget window;
};

}  // namespace

TEST(AppErrorPanel, RetryButtonOnlyWithAnAction) {
    applyAppTheme(AppTheme::light());
    const AppTheme theme = AppTheme::light();
    auto* plain = new AppErrorPanel(theme, QStringLiteral("Could not load"));
    Host a(plain, QSize(600, 400));
    // Both checks are needed: the second would also find a button that exists but is not reported
    // by retryButton().
    EXPECT_EQ(plain->retryButton(), nullptr);
    EXPECT_TRUE(plain->findChildren<QPushButton*>().isEmpty());

    int retries = 0;
    auto* withRetry =
        new AppErrorPanel(theme, QStringLiteral("Could not load"), [&] { ++retries; });
    Host b(withRetry, QSize(600, 400));
    ASSERT_NE(withRetry->retryButton(), nullptr);
    EXPECT_EQ(withRetry->retryButton()->text(), "Retry");
    QTest::mouseClick(withRetry->retryButton(), Qt::LeftButton);
    EXPECT_EQ(retries, 1);
}

TEST(AppErrorPanel, CentredAndAtMost400Wide) {
    const AppTheme theme = AppTheme::dark();
    const QString longMessage =
        QStringLiteral("The products could not be read from the database. ").repeated(6);
    struct Case {
        QString message;
        QSize window;
        int expectedWidth;  // -1: narrower than the limit
    };
    // The first message reaches the 400 limit. In the 300 wide window 24 stay free on each side,
    // so the box gets 252 and the limit plays no part. The short message must leave the box under
    // 200 rather than stretch it.
    const Case cases[] = {
        {longMessage, QSize(1200, 800), 400},
        {longMessage, QSize(300, 800), 300 - 2 * 24},
        {QStringLiteral("Offline"), QSize(1200, 800), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window.width());
        auto* panel = new AppErrorPanel(theme, c.message, [] {});
        Host host(panel, c.window);
        auto* box = panel->findChild<QFrame*>(QStringLiteral("appErrorPanelBox"));
        ASSERT_NE(box, nullptr);
        if (c.expectedWidth > 0)
            EXPECT_EQ(box->width(), c.expectedWidth);
        else
            EXPECT_LT(box->width(), 200);
        // The tolerance covers rounding: a 400 wide box in a 1200 wide panel spans 400 to 799, so
        // center() gives 599, while half the panel is 600.
        EXPECT_NEAR(box->geometry().center().x(), panel->width() / 2, 1);
        EXPECT_NEAR(box->geometry().center().y(), panel->height() / 2, 1);
        // The message fits inside the box.
        auto* label = panel->findChild<QLabel*>(QStringLiteral("appErrorPanelMessage"));
        EXPECT_LE(label->geometry().bottom(), box->height() - 20);
    }
}

// A retry that fails again at once comes back to the host from inside the old panel's click.
TEST(AppErrorHost, ARetryThatFailsAgainReplacesThePanelFromItsOwnClick) {
    auto* host = new AppErrorHost;
    Host shown(host, QSize(600, 400));
    int tries = 0;
    // Declared before it is assigned so that the lambda can capture it by reference and hand
    // itself to the next panel.
    std::function<void()> retry;
    retry = [&] {
        ++tries;
        host->showError(AppTheme::light(), QStringLiteral("Failed %1").arg(tries), retry,
                        QStringLiteral("loadError"));
    };
    host->showError(AppTheme::light(), QStringLiteral("Failed"), retry,
                    QStringLiteral("loadError"));
    for (int click = 1; click <= 2; ++click) {
        // The panel is asked for anew each time, so the second click lands on the replacement and
        // proves that it carries a working retry.
        QTest::mouseClick(host->panel()->retryButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        // processEvents() does not carry out deferred deletions, so they are sent by hand; a
        // replaced panel still waiting for its deletion would be counted below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto panels = host->findChildren<AppErrorPanel*>();
        ASSERT_EQ(panels.size(), 1);
        EXPECT_EQ(panels.first(), host->panel());
        EXPECT_EQ(panels.first()->objectName(), "loadError");
        EXPECT_EQ(panels.first()->message(), QStringLiteral("Failed %1").arg(click));
        EXPECT_TRUE(panels.first()->isVisible());
    }
}

TEST(AppInlineErrorText, IconAtTheTopOfTheStartSide) {
    applyAppTheme(AppTheme::light());
    const AppTheme theme = AppTheme::light();
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(int(direction));
        auto* line = new AppInlineErrorText(
            theme, QStringLiteral("Enter a price greater than zero. ").repeated(5));
        line->setLayoutDirection(direction);
        Host host(line, QSize(300, 200));
        const QRect icon = line->icon()->geometry();
        const QRect text = line->label()->geometry();
        EXPECT_EQ(icon.size(), QSize(20, 20));
        EXPECT_EQ(icon.top(), text.top());
        EXPECT_GT(text.height(), 2 * icon.height()) << "wraps";
        // right() is the last column inside a QRect, hence the extra 1. With a 20 wide icon at 0,
        // right() is 19 and the text starts at 30, which leaves a gap of 10; right to left mirrors
        // this.
        if (direction == Qt::LeftToRight)
            EXPECT_EQ(text.left(), icon.right() + 1 + 10);
        else
            EXPECT_EQ(text.right(), icon.left() - 1 - 10);
        EXPECT_EQ(line->icon()->color(), AppTheme::light().colorScheme.error);
    }
}
