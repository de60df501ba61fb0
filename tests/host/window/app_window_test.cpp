/*
 * Drives AppWindow through a stub app library, from creation to close. The fixture sets the
 * environment variables before a test builds its window, and TALLYMAR_STUB_MODE together with the
 * library path decides whether create() succeeds. Showing, quitting and exception delivery depend
 * on the event loop, so those tests call processEvents() or exec() and look at the result
 * afterwards. The tests share the one HostApplication of the process, so state put into it or into
 * the environment has to be undone.
 */
#include "app_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <stdexcept>

#include "host_application.h"
#include "platform_services.h"

namespace {

class AppWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The stub writes its report into the log folder; keep it out of shared places.
        qputenv("TALLYMAR_LOG_DIR", logs_.path().toUtf8());
        // "view" is the mode in which create() succeeds; the failure test overwrites it case by
        // case, and TearDown clears it for the next test.
        qputenv("TALLYMAR_STUB_MODE", "view");
    }
    void TearDown() override {
        qunsetenv("TALLYMAR_STUB_MODE");
        qunsetenv("TALLYMAR_LOG_DIR");
    }

    // Builds one project and swaps in the library, so tests differ in what is loaded and in
    // nothing else.
    static HostProject project(const QString& library) {
        HostProject project = HostProject::besideExecutable(QStringLiteral("/nowhere"), {"--x"});
        project.appLibrary = library;
        return project;
    }
    // The static_cast holds because the test main constructs a HostApplication before running the
    // tests. Under a plain QApplication it would be undefined behaviour.
    static HostApplication* application() {
        return static_cast<HostApplication*>(QCoreApplication::instance());
    }

    QTemporaryDir logs_;
};

TEST_F(AppWindowTest, CreatesAHiddenWindowThatShowsWithTheAppsViewOnceTheLoopRuns) {
    AppWindow window(project(STUB_APP_PATH), application());
    ASSERT_TRUE(window.create(QStringLiteral("Tallymar"), QPoint(10, 10), QSize(1280, 720)));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tallymar"));
    EXPECT_EQ(window.size(), QSize(1280, 720));
    EXPECT_FALSE(window.isVisible());
    ASSERT_NE(window.childContent(), nullptr);
    EXPECT_EQ(window.childContent()->objectName(), QStringLiteral("stubView"));

    // Showing is deferred: the window is still hidden after create() and one pass over the pending
    // events makes it visible.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.childContent()->parentWidget(), &window);
    EXPECT_EQ(window.childContent()->geometry(), window.rect());
    window.resize(900, 640);
    EXPECT_EQ(window.childContent()->geometry(), QRect(0, 0, 900, 640));
    // Below its minimum the window keeps the smallest size every screen works in.
    for (const QSize asked : {QSize(200, 200), QSize(1, 1), QSize(479, 900), QSize(900, 599)}) {
        // expandedTo takes the larger value for width and height separately, so 900x599 has to
        // keep its width of 900 whatever happens to the height.
        window.resize(asked);
        EXPECT_EQ(window.size(), asked.expandedTo(AppWindow::kMinimumSize)) << asked.width();
        EXPECT_EQ(window.childContent()->geometry(), window.rect()) << asked.width();
    }
}

TEST_F(AppWindowTest, RegistersThePlatformServicesInTheirFixedOrder) {
    AppWindow window(project(STUB_APP_PATH), application());
    ASSERT_TRUE(window.create(QStringLiteral("Tallymar"), QPoint(10, 10), QSize(1280, 720)));
    EXPECT_EQ(window.platformServices(),
              QStringList({"audio_playback", "file_selection", "permissions",
                           "bluetooth_thermal_printing", "printing", "screen_information",
                           "sharing", "sqlite", "url_launching", "window_management"}));
}

TEST_F(AppWindowTest, FailsWhenTheAppCannotStartAView) {
    struct Case {
        const char* name;
        QString library;
        const char* mode;
    };
    const Case cases[] = {
        {"missing library", QStringLiteral("/nowhere/data/app.so"), "view"},
        {"no entry point", QStringLiteral(STUB_NO_ENTRY_PATH), "view"},
        {"entry point fails", QStringLiteral(STUB_APP_PATH), "fail"},
        {"no view attached", QStringLiteral(STUB_APP_PATH), "noview"},
    };
    // The first two cases keep the working mode and break the library; the last two keep the
    // working library and break the mode. Each failure thus has one cause.
    for (const Case& c : cases) {
        qputenv("TALLYMAR_STUB_MODE", c.mode);
        AppWindow window(project(c.library), application());
        EXPECT_FALSE(window.create(QStringLiteral("Tallymar"), QPoint(10, 10), QSize(1280, 720)))
            << c.name;
        // Gives a show that was queued before the failure the chance to run, so a late appearance
        // is caught too.
        QCoreApplication::processEvents();
        EXPECT_FALSE(window.isVisible()) << c.name;
    }
}

TEST_F(AppWindowTest, ClosingTheWindowEndsTheEventLoop) {
    AppWindow window(project(STUB_APP_PATH), application());
    ASSERT_TRUE(window.create(QStringLiteral("Tallymar"), QPoint(10, 10), QSize(1280, 720)));
    window.setQuitWhenClosed(true);
    // The zero timer fires once exec() is running. Closing before that would ask a loop to quit
    // that has not started, and exec() would then not return.
    QTimer::singleShot(0, &window, [&window] { window.close(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(AppWindowTest, AnAttachedViewReplacesTheEarlierOne) {
    AppWindow window(project(STUB_APP_PATH), application());
    ASSERT_TRUE(window.create(QStringLiteral("Tallymar"), QPoint(10, 10), QSize(1280, 720)));
    // QPointer turns null when its widget is destroyed, so this shows that attaching deletes the
    // old view at once.
    QPointer<QWidget> first = window.childContent();
    auto* second = new QLabel(QStringLiteral("second"));
    window.attachChildContent(second);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(window.childContent(), second);
    EXPECT_EQ(second->geometry(), window.rect());
}

class ThrowingObject : public QObject {
protected:
    bool event(QEvent*) override { throw std::runtime_error("handler failed"); }
};

TEST_F(AppWindowTest, HandsExceptionsEscapingEventHandlersToTheAppsHandler) {
    AppWindow window(project(STUB_APP_PATH), application());
    ASSERT_TRUE(window.create(QStringLiteral("Tallymar"), QPoint(10, 10), QSize(1280, 720)));
    QString caught;
    window.setUncaughtErrorHandler([&caught](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            caught = QString::fromUtf8(e.what());
        }
    });
    ThrowingObject target;
    // The event is posted, so it is delivered from inside the event loop's dispatch and not from a
    // call made by the test. The queue owns the event and deletes it.
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    EXPECT_EQ(caught, QStringLiteral("handler failed"));
    // The handler refers to caught, which is destroyed before window because it was declared
    // later. Clearing the handler keeps it from touching a dead string during teardown.
    window.setUncaughtErrorHandler({});
}

}  // namespace
