/*
 * Exercises the notices a window shows near its bottom edge: how long they stay, their colours and
 * icon, their place, and what becomes of them when another notice, a deleted screen or a closed
 * window comes between. The fixture replaces the real timers with FakeTimers, so time passes when
 * a test fires a timer by its index, and no test waits. Each notice is read back from the window's
 * children. The placing rules are also checked without widgets, through a function that takes
 * sizes and rectangles and returns the notice's place.
 */
#include "shared/app_snack_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "core/state/provider_container.h"
#include "fake_timers.h"
#include "shared/app_icon.h"
#include "shared/app_snack_overlay.h"
#include "ui/theme/app_theme_provider.h"
#include "ui/theme/apply_app_theme.h"

using namespace std::chrono_literals;

namespace {

// Members are destroyed in reverse order, so the window and whatever it still owns go first, while
// the container and the timers are still there.
class AppSnackBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        applyAppTheme(AppTheme::light());
        // The factory captures the address of this fixture's timers and is set for the whole
        // class, so it stays in force until TearDown replaces it.
        AppSnackBar::setTimerFactory(timers.factory());
        window.resize(1000, 700);
        window.show();
    }
    void TearDown() override {
        // Runs the actions of timers still waiting, so notices left up by a test are taken down
        // while the window and the timers still exist.
        timers.fireAllPending();
        // No event loop runs between tests, so objects waiting for deleteLater are deleted here by
        // hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Must happen before the timers are destroyed, or the next notice would call a factory
        // that points at a dead object.
        AppSnackBar::setTimerFactory({});
        // The direction belongs to the application, so a test that turned it right to left would
        // otherwise pass it on to the next one.
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // The notices the window shows now.
    QList<AppSnackNotice*> shown() {
        QList<AppSnackNotice*> out;
        // The window can still own notices that are already hidden, so the children alone would
        // count too many. Visibility also depends on the window itself being shown, which SetUp
        // does.
        for (AppSnackNotice* n : window.findChildren<AppSnackNotice*>())
            if (n->isVisible()) out << n;
        return out;
    }

    FakeTimers timers;
    ProviderContainer container;
    QWidget window;
};

}  // namespace

TEST_F(AppSnackBarTest, EachKindStaysForItsDuration) {
    struct Case {
        const char* name;
        std::function<void(QWidget*)> show;
        std::chrono::milliseconds expected;
    };
    // In the last two cases nullopt leaves the duration to the kind, 5 s for an error, while a
    // given 1500 ms wins over the 3 s of a success.
    const Case cases[] = {
        {"success", [this](QWidget* c) { AppSnackBar::success(c, container, "Saved"); }, 3s},
        {"error", [this](QWidget* c) { AppSnackBar::error(c, container, "Failed"); }, 5s},
        {"warning", [this](QWidget* c) { AppSnackBar::warning(c, container, "Low stock"); }, 3s},
        {"info", [this](QWidget* c) { AppSnackBar::info(c, container, "Syncing"); }, 3s},
        {"info 8 s", [this](QWidget* c) { AppSnackBar::info(c, container, "Syncing", 8s); }, 8s},
        {"show error",
         [](QWidget* c) {
             AppSnackBar::show(c, AppTheme::light(), "x", std::nullopt, AppSnackKind::error);
         },
         5s},
        {"show given",
         [](QWidget* c) {
             AppSnackBar::show(c, AppTheme::light(), "x", 1500ms, AppSnackKind::success);
         },
         1500ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Timers add up over the loop, so the size before the call is the index that the next
        // notice's timer will get.
        const std::size_t index = timers.size();
        c.show(&window);
        // Exactly one timer for each notice; stopping here keeps the lines below from asking for
        // an index that does not exist.
        ASSERT_EQ(timers.size(), index + 1);
        EXPECT_EQ(timers.at(index).delay, c.expected);
        ASSERT_EQ(shown().size(), 1);
        // The fake timer runs its action inside this call, so the notice must be gone without any
        // events being processed.
        timers.fire(index);
        EXPECT_TRUE(shown().isEmpty());
    }
}

TEST_F(AppSnackBarTest, NextNoticeReplacesTheCurrentOneAtOnce) {
    AppSnackBar::success(&window, container, "First");
    AppSnackBar::error(&window, container, "Second");

    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().first()->message(), "Second");
    // The flag is set both by an explicit cancel and by destroying the timer object, so either way
    // of dropping the first timer passes.
    EXPECT_TRUE(timers.at(0).cancelled);

    // The first notice's timer, even ticking late, leaves the second one alone.
    timers.fireLate(0);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().first()->message(), "Second");

    // Timer 1 belongs to the second notice and still takes it down.
    timers.fire(1);
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(AppSnackBarTest, KindsUseTheirColoursInBothThemes) {
    struct Case {
        AppSnackKind kind;
        // Colours are functions of the theme, so a case can give a fixed colour or pick one from
        // the scheme. The lambdas capture nothing, which lets them convert to plain function
        // pointers.
        QColor (*background)(const AppTheme&);
        QColor (*foreground)(const AppTheme&);
        AppIcon icon;
    };
    // Success and warning keep the same colours in light and dark; error and info follow the
    // colour scheme of the theme passed in.
    const Case cases[] = {
        {AppSnackKind::success, [](const AppTheme&) { return QColor(0x10B981); },
         [](const AppTheme&) { return QColor(Qt::white); }, AppIcon::checkCircle},
        {AppSnackKind::warning, [](const AppTheme&) { return QColor(0xF59E0B); },
         [](const AppTheme&) { return QColor(0x1F2937); }, AppIcon::warning},
        {AppSnackKind::error, [](const AppTheme& t) { return t.colorScheme.error; },
         [](const AppTheme& t) { return t.colorScheme.onError; }, AppIcon::errorOutline},
        {AppSnackKind::info, [](const AppTheme& t) { return t.colorScheme.primary; },
         [](const AppTheme& t) { return t.colorScheme.onPrimary; }, AppIcon::info},
    };
    // The application keeps the light look throughout: a notice shows the theme it is given.
    for (const AppTheme& theme : {AppTheme::light(), AppTheme::dark()}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "light=" << theme.isLight() << " kind=" << int(c.kind));
            // No timer is fired between the cases: each notice replaces the one before, which is
            // why a single one is expected below.
            AppSnackBar::show(&window, theme, "Message", std::nullopt, c.kind);
            ASSERT_EQ(shown().size(), 1);
            AppSnackNotice* notice = shown().first();
            EXPECT_EQ(notice->background(), c.background(theme));
            EXPECT_EQ(notice->foreground(), c.foreground(theme));
            EXPECT_EQ(notice->icon()->color(), c.foreground(theme));
            EXPECT_EQ(notice->icon()->icon(), c.icon);
            EXPECT_EQ(notice->label()->palette().color(QPalette::WindowText), c.foreground(theme));
        }
    }
}

TEST_F(AppSnackBarTest, NamedKindsTakeTheContainersThemeWhenShown) {
    AppSnackBar::error(&window, container, "Light");
    EXPECT_EQ(shown().first()->background(), AppTheme::light().colorScheme.error);

    // Changes the theme in the container and not the application's look, so a dark background
    // below can come only from reading the container at the time of the call.
    notifierOf(container, appThemeProvider).set(AppTheme::dark());
    AppSnackBar::error(&window, container, "Dark");
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().first()->background(), AppTheme::dark().colorScheme.error);
}

TEST(AppSnackNoticeGeometry, SitsAtTheBottomCentreWithinItsLimits) {
    struct Case {
        const char* name;
        QSize window;
        int inset;
        int height;
        QRect expected;
    };
    // Worked through: in a 1000 x 700 window the 640 wide notice starts at (1000 - 640) / 2 = 180
    // and its top is 700 - 16 - 50 = 634. At 400 wide it gets 400 - 2 * 16 = 368. An inset of 300
    // lifts the top from 634 to 334. A wish for 500 in a window 200 high is cut to 200 - 2 * 16 =
    // 168.
    const Case cases[] = {
        {"wide window: 640 wide, centred", QSize(1000, 700), 0, 50, QRect(180, 634, 640, 50)},
        {"narrow window: 16 px from each side", QSize(400, 700), 0, 80, QRect(16, 604, 368, 80)},
        {"system keyboard: above it", QSize(1000, 700), 300, 50, QRect(180, 334, 640, 50)},
        {"too tall: stays 16 px from the top", QSize(400, 200), 0, 500, QRect(16, 16, 368, 168)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A wrapped text's height depends on its width, so the callback must be asked with the
        // width the notice really gets. The -1 remains if it is never asked.
        int askedWidth = -1;
        const QRect r = AppSnackOverlayEntry::noticeGeometry(c.window, c.inset, [&](int w) {
            askedWidth = w;
            return c.height;
        });
        EXPECT_EQ(r, c.expected);
        EXPECT_EQ(askedWidth, c.expected.width());
    }
}

// The notice keeps to the bottom: it rises above a bar of buttons standing on the window's
// bottom edge across its width, by that bar's height, and only into a place that hides no
// other button and no message of the page; it never climbs over the page's content (figures,
// a column of buttons, a panel's own action).
TEST(AppSnackNoticeGeometry, RisesAboveABottomBarOnly) {
    struct Case {
        const char* name;
        QList<QRect> actions;
        QList<QRect> messages;
        QRect expected;
    };
    const QSize window(1000, 700);
    const QRect atTheBottom(180, 634, 640, 50);
    const QRect bar(0, 640, 1000, 44);
    // The resting place covers x 180 to 819 and y 634 to 683. Rising puts the notice 16 px above
    // the highest top in the bar: 630 - 16 - 50 = 564 for the two buttons, 640 - 16 - 50 = 574 for
    // the single bar. At 574 it would cover the button or the message at y 560, so it stays down
    // in those cases. The bar ends 16 px above the window's edge and still counts as a bottom bar;
    // the content button ending 40 px above it does not.
    const Case cases[] = {
        {"a button beside the notice's place", {QRect(0, 640, 100, 40)}, {}, atTheBottom},
        {"a bar of buttons under it: just above the bar",
         {QRect(0, 640, 500, 44), QRect(500, 630, 500, 54)},
         {},
         QRect(180, 564, 640, 50)},
        {"a panel's own action under part of it: no climbing over its figures",
         {QRect(700, 630, 300, 54)},
         {},
         atTheBottom},
        {"a column of buttons: no climbing over the one above the bar",
         {bar, QRect(200, 560, 200, 40)},
         {},
         atTheBottom},
        {"a button of the content, off the bottom edge",
         {QRect(0, 600, 1000, 60)},
         {},
         atTheBottom},
        {"a message above the bar: stays", {bar}, {QRect(0, 560, 1000, 60)}, atTheBottom},
        {"a message away from the place above: rises",
         {bar},
         {QRect(0, 200, 1000, 60)},
         QRect(180, 574, 640, 50)},
        {"no clear place: the bottom", {QRect(0, 0, 1000, 700)}, {}, atTheBottom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AppSnackOverlayEntry::noticeGeometry(
                      window, 0, [](int) { return 50; }, c.actions, c.messages),
                  c.expected);
    }
}

TEST_F(AppSnackBarTest, LongMessageWrapsWithTheIconAtTheTopOfTheStartSide) {
    const QString message = QString("The receipt could not be printed. ").repeated(8);
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        QApplication::setLayoutDirection(direction);
        AppSnackBar::error(&window, container, message);
        // The entry from the first direction may still be among the window's children, so the
        // newest, which stands last, is the one to measure.
        auto* entry = window.findChildren<AppSnackOverlayEntry*>().last();
        AppSnackNotice* notice = entry->notice();
        EXPECT_EQ(entry->restingGeometry().width(), 640);
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1: 700 - 16 - 1 =
        // 683. The same holds for right() below.
        EXPECT_EQ(entry->restingGeometry().bottom(), window.height() - 16 - 1);
        EXPECT_EQ(notice->width(), 640);

        QLabel* label = notice->label();
        const QRect icon = notice->icon()->geometry();
        EXPECT_GT(label->height(), 3 * label->fontMetrics().height()) << "wraps to several lines";
        EXPECT_EQ(icon.top(), 14);
        if (direction == Qt::LeftToRight) {
            EXPECT_EQ(icon.left(), 16);
            // The label starts 12 px after the icon: right() + 1 is the first column past it.
            // Right to left mirrors the same 16 and 12 px.
            EXPECT_EQ(label->geometry().left(), icon.right() + 1 + 12);
        } else {
            EXPECT_EQ(icon.right(), notice->width() - 16 - 1);
            EXPECT_EQ(label->geometry().right(), icon.left() - 1 - 12);
        }
        // Clicks pass through the notice to the widgets it covers.
        EXPECT_TRUE(notice->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_EQ(notice->accessibleName(), message);
    }
}

// The screen only serves to find its window; the notice must not be a child of it, or deleting the
// screen would take the notice along.
TEST_F(AppSnackBarTest, NoticeOutlivesTheScreenThatRaisedIt) {
    auto* screen = new QWidget(&window);
    screen->show();
    AppSnackBar::info(screen, container, "Exported");
    delete screen;
    EXPECT_EQ(shown().size(), 1);
    timers.fire(0);
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(AppSnackBarTest, NothingShownWithoutAWindowAndLateTimersAreHarmless) {
    AppSnackBar::success(nullptr, container, "Nowhere");
    // No notice means no timer either, so nothing is left to tick.
    EXPECT_EQ(timers.size(), 0u);

    {
        // Leaving this block destroys the window while its notice is still up and its timer has
        // not fired.
        QWidget closing;
        closing.show();
        AppSnackBar::warning(&closing, container, "Bye");
    }
    timers.fire(0);  // its window is gone: nothing to take down, no crash
    AppSnackBar::success(&window, container, "Next");
    EXPECT_EQ(shown().size(), 1);
}
