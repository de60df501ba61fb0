#include "startup/bootstrap.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLabel>

#include "core/config/app_config.h"
#include "core/config/user_preferences.h"
#include "core/diagnostics/error_hooks.h"
#include "core/errors/app_exception.h"
#include "frame_fixture.h"
#include "startup/provider_scope.h"
#include "startup/tallymar_app.h"
#include "support/ui/closed_sync_server.h"

namespace {

using BootstrapTest = FrameFixture;

TEST_F(BootstrapTest, RestoresFullScreenBeforeTheFirstFrameAndMountsTheRootView) {
    store_->setBool(kFullscreenEnabledKey, true);
    TestHost host;
    bootstrapTallymar(host, {closedSyncServerOptions()});

    EXPECT_TRUE(host.mainWindow()->windowState().testFlag(Qt::WindowFullScreen));
    EXPECT_FALSE(host.mainWindow()->isVisible());
    auto* scope = dynamic_cast<ProviderScope*>(host.content());
    ASSERT_NE(scope, nullptr);
    EXPECT_NE(dynamic_cast<TallymarApp*>(scope->child()), nullptr);

    const QStringList entries = logEntries();
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_TRUE(
        entries.first().startsWith(QStringLiteral("[INFO] App process started; platform=")));
    EXPECT_EQ(entries.mid(1),
              QStringList({
                  "[INFO] Initializing Tallymar",
                  "[INFO] Initializing desktop window manager",
                  "[INFO] Desktop window manager initialized",
                  "[INFO] Preferences loaded; fullscreen=true",
                  "[INFO] Fullscreen restored",
                  AppConfig::forThisBuild().isRestaurant()
                      ? "[INFO] Mounting TallymarApp (restaurant flavor)"
                      : "[INFO] Mounting TallymarApp (retail flavor)",
                  // The root view's session gate starts the database bootstrap at once.
                  "[INFO] Database bootstrap started",
                  "[INFO] Session gate: database bootstrap loading",
                  "[INFO] TallymarApp mounted; control returned to the UI framework",
              }));
}

TEST_F(BootstrapTest, WithoutTheFlagTheWindowKeepsItsState) {
    TestHost host;
    bootstrapTallymar(host, {closedSyncServerOptions()});
    EXPECT_FALSE(host.mainWindow()->windowState().testFlag(Qt::WindowFullScreen));
    EXPECT_TRUE(
        logEntries().contains(QStringLiteral("[INFO] Preferences loaded; fullscreen=false")));
    EXPECT_FALSE(logEntries().contains(QStringLiteral("[INFO] Fullscreen restored")));
}

TEST_F(BootstrapTest, AFailureBeforeMountingIsRecordedAndShownInsteadOfTheRootView) {
    struct Case {
        const char* name;
        bool withWindow;
        bool unreadablePreferences;
        QString error;   // as the page shows it
        QString logged;  // as the log keeps it
    };
    const Case cases[] = {
        {"no window", false, false, QStringLiteral("The main window does not exist."),
         QStringLiteral("Bad state: The main window does not exist")},
        {"preferences unreadable", true, true, QStringLiteral("Could not read preferences"),
         QStringLiteral("Exception: Could not read preferences")},
    };
    for (const Case& c : cases) {
        CrashLogger::resetForTesting();
        QFile::remove(dir_.file(QStringLiteral("logs/tallymar.log")));
        if (c.unreadablePreferences) {
            // A folder where the preferences file should be cannot be read as one.
            QDir().mkpath(PreferencesStore::defaultFilePath());
        }
        TestHost host(c.withWindow);
        bootstrapTallymar(host, {closedSyncServerOptions()});

        auto* page = qobject_cast<QLabel*>(host.content());
        ASSERT_NE(page, nullptr) << c.name;
        EXPECT_EQ(page->objectName(), QStringLiteral("startupFailurePage")) << c.name;
        EXPECT_TRUE(page->text().startsWith(c.error)) << c.name;
        const QStringList entries = logEntries();
        const QString expected =
            QStringLiteral("[ERROR] ") + kGuardedZoneErrorContext + QStringLiteral(": ") + c.logged;
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                                [&](const QString& e) { return e.startsWith(expected); }))
            << c.name << ": " << entries.join('|').toStdString();
        EXPECT_FALSE(
            entries.contains(QStringLiteral("[INFO] Mounting TallymarApp (retail flavor)")))
            << c.name;
    }
}

TEST_F(BootstrapTest, TheHooksRecordFrameworkMessagesAndEventBoundaryErrors) {
    TestHost host;
    bootstrapTallymar(host, {closedSyncServerOptions()});
    ASSERT_TRUE(host.handler());

    QMessageLogger("qlayout.cpp", 42, "void relayout()")
        .warning("QLayout: Attempting to add QLayout \"\" to QWidget \"\"");
    QMessageLogger(nullptr, 0, nullptr).critical("Paint failed");
    // Ordinary warnings reach the debug output only.
    QMessageLogger(nullptr, 0, nullptr, "qt.multimedia.ffmpeg").warning("No audio device");
    QMessageLogger(nullptr, 0, nullptr).warning("Could not find the sound server");
    host.handler()(std::make_exception_ptr(PlainException(QStringLiteral("boom"))));

    QStringList errors;
    for (const QString& entry : logEntries()) {
        if (entry.startsWith(QStringLiteral("[ERROR] "))) errors.append(entry);
    }
    ASSERT_EQ(errors.size(), 3) << errors.join('|').toStdString();
    const QString expected[] = {
        QStringLiteral("[ERROR] qlayout.cpp:42 (void relayout()): QLayout: Attempting to add"),
        QStringLiteral("[ERROR] Qt framework error: Paint failed\n"),
        QStringLiteral("[ERROR] Uncaught error in the app zone: Exception: boom\n"),
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(errors[i].startsWith(expected[i])) << errors[i].toStdString();
    }
}

TEST(FrameworkErrorHook, RecordsWidgetFailuresAndLeavesOrdinaryWarningsToTheDebugOutput) {
    struct Case {
        QtMsgType type;
        const char* category;
        const char* message;
        bool recorded;
    };
    const Case cases[] = {
        {QtWarningMsg, "default", "QPainter::begin: Paint device returned engine == 0", true},
        {QtWarningMsg, "default", "QWidget::repaint: Recursive repaint detected", true},
        {QtWarningMsg, nullptr, "QGridLayout: Cannot add a null widget", true},
        {QtCriticalMsg, "qt.qpa.xcb", "Could not connect to display", true},
        {QtWarningMsg, "qt.multimedia.ffmpeg", "QPainter-like text in another category", false},
        {QtWarningMsg, "default", "PulseAudioService: pa_context_connect() failed", false},
        {QtWarningMsg, "qt.qpa.fonts", "QFontDatabase: Cannot find font directory", false},
        {QtInfoMsg, "default", "QWidget shown", false},
        {QtDebugMsg, "default", "QPainter state", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isRecordedFrameworkMessage(c.type, c.category, QString::fromUtf8(c.message)),
                  c.recorded)
            << c.message;
    }
}

TEST_F(BootstrapTest, AnErrorEndingInTerminateIsRecordedBeforeTheProcessAborts) {
    TestHost host;
    bootstrapTallymar(host, {closedSyncServerOptions()});
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            throw ArgumentError(QStringLiteral("bad amount"));
        } catch (...) {
            std::terminate();
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    const QStringList entries = logEntries();
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_TRUE(entries.last().startsWith(
        QStringLiteral("[ERROR] Platform error: Invalid argument(s): bad amount\n")))
        << entries.last().toStdString();
}

}  // namespace
