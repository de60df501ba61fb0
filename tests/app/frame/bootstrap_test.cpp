/*
 * Runs the app's start-up against a test host and checks where it ends: the root view inside a
 * ProviderScope, or a failure page with a retry button. What start-up finds is prepared first,
 * through the fixture's preferences store or a folder in the way of the preferences file, and only
 * then is bootstrapTallymar called. Results are read from the host's content, its window and the
 * log entries. Some cases build the failure page directly, to check its language, layout and keys
 * without a start. The last ones check the error hooks, which act on the whole process and feed
 * the same log.
 */
#include "startup/bootstrap.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/config/app_config.h"
#include "core/config/user_preferences.h"
#include "core/database/app_database.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/diagnostics/error_hooks.h"
#include "core/errors/app_exception.h"
#include "core/errors/sqlite_exception.h"
#include "core/storage/preferences_store.h"
#include "features/settings/data/device_wipe_preferences.h"
#include "frame_fixture.h"
#include "l10n/app_localizations.h"
#include "shared/app_error_panel.h"
#include "shared/localized_error_text.h"
#include "startup/provider_scope.h"
#include "startup/startup_failure_page.h"
#include "startup/tallymar_app.h"
#include "support/future_waits.h"
#include "support/ui/closed_sync_server.h"
#include "support/ui/path_lines.h"
#include "ui/theme/app_theme.h"

namespace {

using BootstrapTest = FrameFixture;

TEST_F(BootstrapTest, RestoresFullScreenBeforeTheFirstFrameAndMountsTheRootView) {
    // The flag has to be stored before the start, which reads the preferences once on its way to
    // mounting the root view.
    store_->setBool(kFullscreenEnabledKey, true);
    TestHost host;
    bootstrapTallymar(host, {closedSyncServerOptions()});

    EXPECT_TRUE(host.mainWindow()->windowState().testFlag(Qt::WindowFullScreen));
    // Start-up sets the full-screen state on a window that is still hidden, so the first frame
    // already has the right size and no normal window flashes up before it.
    EXPECT_FALSE(host.mainWindow()->isVisible());
    auto* scope = dynamic_cast<ProviderScope*>(host.content());
    ASSERT_NE(scope, nullptr);
    EXPECT_NE(dynamic_cast<TallymarApp*>(scope->child()), nullptr);

    const QStringList entries = logEntries();
    ASSERT_FALSE(entries.isEmpty());
    // The platform part differs between machines, so only the fixed beginning of the first entry
    // is compared.
    EXPECT_TRUE(
        entries.first().startsWith(QStringLiteral("[INFO] App process started; platform=")));
    // The rest of the log is compared whole and in order. A log line added to, removed from or
    // moved within start-up has to be changed here too.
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

// Nothing is stored here, so this covers the missing key: it reads as false, and the restoring
// step leaves no log entry.
TEST_F(BootstrapTest, WithoutTheFlagTheWindowKeepsItsState) {
    TestHost host;
    bootstrapTallymar(host, {closedSyncServerOptions()});
    EXPECT_FALSE(host.mainWindow()->windowState().testFlag(Qt::WindowFullScreen));
    EXPECT_TRUE(
        logEntries().contains(QStringLiteral("[INFO] Preferences loaded; fullscreen=false")));
    EXPECT_FALSE(logEntries().contains(QStringLiteral("[INFO] Fullscreen restored")));
}

TEST_F(BootstrapTest, AFailureBeforeMountingIsRecordedAndShownInsteadOfTheRootView) {
    // Each case breaks start-up at a different point. The error has two wordings, the sentence the
    // user reads and the technical text in the log, and both are checked.
    struct Case {
        const char* name;
        bool withWindow;
        bool unreadablePreferences;
        QString error;   // as the page shows it
        QString logged;  // as the log keeps it
    };
    // U+2066 and U+2069 are the Unicode marks that isolate a left-to-right run. The page puts them
    // around the path so that it keeps its direction inside a sentence of any language.
    const Case cases[] = {
        {"no window", false, false, QStringLiteral("The main window does not exist."),
         QStringLiteral("Bad state: The main window does not exist")},
        {"preferences unreadable", true, true,
         QStringLiteral("Tallymar cannot read its preferences file ") + QChar(0x2066) +
             QDir::toNativeSeparators(PreferencesStore::defaultFilePath()) + QChar(0x2069) +
             QStringLiteral(". Check that it is a file that may be read, then try again."),
         QStringLiteral("Exception: Could not read preferences")},
    };
    for (const Case& c : cases) {
        // Both the logger's state and its file are cleared, or entries of the case before could
        // satisfy the checks of this one.
        CrashLogger::resetForTesting();
        QFile::remove(dir_.file(QStringLiteral("logs/tallymar.log")));
        // The folder is not removed again within the loop, so a case that needs readable
        // preferences has to stand before this one.
        if (c.unreadablePreferences) {
            // A folder where the preferences file should be cannot be read as one.
            QDir().mkpath(PreferencesStore::defaultFilePath());
        }
        TestHost host(c.withWindow);
        bootstrapTallymar(host, {closedSyncServerOptions()});

        auto* page = dynamic_cast<StartupFailurePage*>(host.content());
        ASSERT_NE(page, nullptr) << c.name;
        EXPECT_EQ(page->objectName(), QStringLiteral("startupFailurePage")) << c.name;
        // Only the beginning is compared, so the page may add more after the sentence.
        EXPECT_TRUE(page->text().startsWith(c.error))
            << c.name << ": " << page->text().toStdString();
        EXPECT_NE(page->retryButton(), nullptr) << c.name;
        const QStringList entries = logEntries();
        const QString expected =
            QStringLiteral("[ERROR] ") + kGuardedZoneErrorContext + QStringLiteral(": ") + c.logged;
        // The error is looked for among all entries, because start-up has already logged its first
        // steps by the time it fails.
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                                [&](const QString& e) { return e.startsWith(expected); }))
            << c.name << ": " << entries.join('|').toStdString();
        EXPECT_FALSE(
            entries.contains(QStringLiteral("[INFO] Mounting TallymarApp (retail flavor)")))
            << c.name;
    }
}

// The page comes in the device's language, reason and button, and in the app's look: the
// error panel of every other page, over the theme's ground, with the app's style installed.
TEST_F(BootstrapTest, TheFailurePageSpeaksTheDevicesLanguageInTheAppsLook) {
    // Begins from a foreign style and an empty style sheet, so the sheet found on the first pass
    // must have come with the page.
    QApplication::setStyle(QStringLiteral("Fusion"));
    qApp->setStyleSheet(QString());
    const QString file = QStringLiteral("/home/shop/.local/share/tallymar/preferences.json");
    for (const char* language : {"ar", "de", "fr"}) {
        SCOPED_TRACE(language);
        const auto texts = lookupAppLocalizations(QLocale(QString::fromLatin1(language)));
        // One error for each sentence the page is expected to know: a preferences file that cannot
        // be read, and SQLite's result code 8, a database that is read-only.
        for (const std::exception_ptr& error :
             {std::make_exception_ptr(PreferencesUnreadableError(file, QStringLiteral("bad"))),
              std::make_exception_ptr(SqliteException(8, QStringLiteral("readonly")))}) {
            StartupFailurePage page(error, [] {}, nullptr,
                                    {QLocale(QString::fromLatin1(language))});
            page.resize(480, 600);
            page.show();
            // Lets the events queued by show() run, so that the page is laid out and styled before
            // it is examined.
            QCoreApplication::processEvents();
            ASSERT_NE(page.retryButton(), nullptr);
            EXPECT_EQ(page.retryButton()->text(), texts->tryAgain());
            EXPECT_NE(page.findChild<AppErrorPanel*>(), nullptr);
            // An English word that would give away a text left untranslated; none of the three
            // languages uses it.
            EXPECT_FALSE(page.text().contains(QStringLiteral("cannot")))
                << page.text().toStdString();
            EXPECT_TRUE(page.text() == texts->preferencesFileUnreadable(shownFilePath(file)) ||
                        page.text() == texts->databaseCannotBeWritten())
                << page.text().toStdString();
            // Of the three languages only Arabic is written from the right. QByteArray makes this
            // a comparison of the characters, not of two pointers.
            EXPECT_EQ(page.layoutDirection(),
                      QByteArray(language) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
            EXPECT_FALSE(qApp->styleSheet().isEmpty());
            EXPECT_EQ(page.palette().color(QPalette::Window), AppTheme::light().scaffoldBackground);
        }
    }
}

// The page's Try again starts again: once the folder in the way is gone, the app mounts.
TEST_F(BootstrapTest, TryAgainOnTheFailurePageStartsAgain) {
    QDir().mkpath(PreferencesStore::defaultFilePath());
    TestHost host;
    bootstrapTallymar(host, {closedSyncServerOptions()});
    auto* page = dynamic_cast<StartupFailurePage*>(host.content());
    ASSERT_NE(page, nullptr);
    // The cause has to be gone before the click, or the second start would meet the same folder
    // and end on a failure page again.
    ASSERT_TRUE(QDir(PreferencesStore::defaultFilePath()).removeRecursively());
    page->retryButton()->click();
    // The new start may finish only after the click returns, so events are pumped until the scope
    // appears. The page pointer is not used after the click, as the host's content is replaced.
    ASSERT_TRUE(pumpUntil([&] { return dynamic_cast<ProviderScope*>(host.content()) != nullptr; }));
}

// In Arabic the path of the folder in the preferences file's place reads whole from left to
// right, at the widths a window takes: it stands on lines of its own, never split between the
// ends of two lines of the sentence.
TEST_F(BootstrapTest, InArabicThePathOnTheFailurePageReadsWholeFromLeftToRight) {
    // The path need not exist, because the error is built by hand and no file is opened.
    const QString file = QStringLiteral("/home/shop/.local/share/tallymar/preferences.json");
    const auto ar = lookupAppLocalizations(QLocale(QStringLiteral("ar")));
    StartupFailurePage page(
        std::make_exception_ptr(PreferencesUnreadableError(file, QStringLiteral("a folder"))),
        [] {}, nullptr, {QLocale(QStringLiteral("ar"))});
    EXPECT_EQ(page.text(), ar->preferencesFileUnreadable(shownFilePath(file)));
    auto* label = page.findChild<QLabel*>(QStringLiteral("appErrorPanelMessage"));
    ASSERT_NE(label, nullptr);
    // One page is resized from wide to narrow, so the text is wrapped anew at each width and the
    // path has to keep its own lines every time.
    for (const int width : {1280, 720, 480, 360}) {
        page.resize(width, 700);
        page.show();
        QCoreApplication::processEvents();
        // The label is searched for the path as it is displayed, with the platform's separators.
        // Without a match the other fields say nothing, hence the ASSERT on found.
        const PathLines lines = pathLinesIn(label, QDir::toNativeSeparators(file));
        ASSERT_TRUE(lines.found) << width;
        EXPECT_GE(lines.lines, 1) << width;
        EXPECT_TRUE(lines.sharedWith.isEmpty()) << width << ": " << lines.sharedWith.toStdString();
        EXPECT_TRUE(lines.leftToRight) << width;
    }
}

// Enter on the page's focused button does what the button does, as Space does; the button has
// the focus as the page comes up, the page's one way on.
TEST_F(BootstrapTest, EnterOnTheFailurePagesButtonTriesAgain) {
    // Qt reports the main Enter key as Key_Return and the one on the number pad as Key_Enter, so a
    // handler for one does not cover the other.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Declared before the window, so it outlives the page whose callback holds a reference to
        // it. It starts at 0 for each key, so a count from the first key cannot pass for the
        // second.
        int tries = 0;
        QWidget window;
        // The window is the page's parent and deletes it at the end of each pass.
        auto* page = new StartupFailurePage(
            std::make_exception_ptr(StateError(QStringLiteral("no window"))), [&tries] { ++tries; },
            &window);
        window.resize(480, 600);
        page->resize(window.size());
        window.show();
        window.activateWindow();
        // Qt names a focus widget only while one of the application's windows is active, so the
        // focus check and the key press have to wait for this.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_EQ(QApplication::focusWidget(), page->retryButton());
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_TRUE(QTest::qWaitFor([&] { return tries == 1; }, 10000)) << key;
    }
}

// A device wipe killed part-way left its mark: the next start finishes it before anything
// reads the database or the preferences, and keeps the device's own settings.
TEST_F(BootstrapTest, AWipeStoppedPartWayIsFinishedByTheNextStart) {
    // The same default path that start-up works out, so the row inserted below lies in the
    // database the app will open.
    const QString database = AppDatabase::defaultFilePath(AppConfig::forThisBuild());
    {
        // The inner block ends this database object before the start, so that the wipe does not
        // run beside a connection of the test.
        AppDatabase db(database, store_);
        await(db.run([](DbSession& s) {
            s.execute("INSERT INTO businesses (id, name, created_at) VALUES ('b1', 'Shop', 1)");
        }));
    }
    // Three kinds of setting: the session must disappear, the sync device id must not survive, and
    // the language belongs to the device and stays.
    store_->setString(QStringLiteral("tallymar_session_staff_id"), QStringLiteral("s-1"));
    store_->setString(QStringLiteral("tallymar_sync_device_id"), QStringLiteral("device-1"));
    store_->setString(QStringLiteral("tallymar_locale_preference"), QStringLiteral("de"));
    // This mark alone tells the next start that a wipe was under way. It must be gone afterwards,
    // or every later start would wipe again.
    store_->setBool(QLatin1String(kDeviceWipeStartedKey), true);

    TestHost host;
    bootstrapTallymar(host, {closedSyncServerOptions()});
    ASSERT_NE(dynamic_cast<ProviderScope*>(host.content()), nullptr);
    // Reads the file afresh through a second store, so the checks do not rest on values that
    // store_ may hold in memory.
    PreferencesStore reread(PreferencesStore::defaultFilePath());
    EXPECT_FALSE(reread.containsKey(QStringLiteral("tallymar_session_staff_id")));
    // Only the old id is ruled out, so the start is free to have given the device a new one.
    EXPECT_NE(reread.getString(QStringLiteral("tallymar_sync_device_id")), "device-1");
    EXPECT_FALSE(reread.containsKey(QLatin1String(kDeviceWipeStartedKey)));
    EXPECT_EQ(reread.getString(QStringLiteral("tallymar_locale_preference")), "de");
    // The query yields one row with one integer, taken out by the two at(0) calls. The count was 1
    // before the start and must now be 0.
    EXPECT_EQ(std::get<int64_t>(SqliteConnection::open(database)
                                    ->query(QStringLiteral("SELECT COUNT(*) FROM businesses"))
                                    .at(0)
                                    .at(0)),
              0);
    EXPECT_TRUE(logEntries().contains(
        QStringLiteral("[INFO] Finishing a device wipe that was stopped part-way")));
}

TEST_F(BootstrapTest, TheHooksRecordFrameworkMessagesAndEventBoundaryErrors) {
    TestHost host;
    bootstrapTallymar(host, {closedSyncServerOptions()});
    // Start-up hands the host the function that receives errors caught at the event boundary; the
    // test calls it below in the host's place.
    ASSERT_TRUE(host.handler());

    // With a source position the entry begins with file, line and function. The critical message
    // after it has none and gets the general heading instead.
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
    // Five messages go in and three are recorded: the layout warning, the critical one and the
    // exception. The two sound warnings are left out.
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
    // The table spells out the rule: a critical message is recorded in any category, a warning
    // only in the default or unnamed category and only when it comes from painting, widgets or
    // layouts. Info and debug messages are left out even when they name a widget class.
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
    // The child inherits the hooks installed above and dies in place of the test process, which
    // goes on to read the log the child wrote to.
    const pid_t child = ::fork();
    if (child == 0) {
        // Terminating inside the catch block keeps the exception current, so the terminate handler
        // can still get at it and log its text. The call does not return, so the child never runs
        // the parent's checks.
        try {
            throw ArgumentError(QStringLiteral("bad amount"));
        } catch (...) {
            std::terminate();
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // WTERMSIG has a meaning only for a process ended by a signal, so this has to hold first.
    // SIGABRT shows that the hook still lets the process abort after recording.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    const QStringList entries = logEntries();
    ASSERT_FALSE(entries.isEmpty());
    // The error must be the very last entry, as the process ends right after writing it.
    EXPECT_TRUE(entries.last().startsWith(
        QStringLiteral("[ERROR] Platform error: Invalid argument(s): bad amount\n")))
        << entries.last().toStdString();
}

}  // namespace
