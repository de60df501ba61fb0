/*
 * Runs the real host program as a separate process and judges it from outside, by its exit status,
 * its native log and the report the stub app writes. HostRun lays out a temporary folder with a
 * copy of the program, an app and a home, and builds the environment that points the program
 * there. A test installs an app first, then starts the program and reads the files from the log
 * folder. Runs of one HostRun share the same home and log, which the tests for a second start rely
 * on.
 */
#include <gtest/gtest.h>
#include <sys/types.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The real host executable in a layout of its own: <root>/bin/tallymar with the stub app as
// <root>/bin/data/app.so, started with HOME and the XDG folders inside <root>.
class HostRun {
public:
    // The program is copied, not linked, so that its own location is the temporary bin folder with
    // our data folder beside it. No app is there yet; a test that skips the install gets a start
    // without an app library.
    HostRun() {
        QDir().mkpath(bin() + "/data");
        QFile::copy(QStringLiteral(HOST_EXECUTABLE_PATH), bin() + "/tallymar");
        QFile::setPermissions(bin() + "/tallymar", QFile::ReadOwner | QFile::ExeOwner);
    }

    void installStubApp() { QFile::copy(QStringLiteral(STUB_APP_PATH), bin() + "/data/app.so"); }
    // The real app: the build's own data folder (the app and its libraries) in place of ours.
    void installRealApp() {
        // QFile::link does not replace something that exists, so the empty data folder made by the
        // constructor has to go first.
        QDir(bin() + "/data").removeRecursively();
        QFile::link(QFileInfo(QStringLiteral(HOST_EXECUTABLE_PATH)).absolutePath() + "/data",
                    bin() + "/data");
    }
    QString documents() const { return home() + "/Documents"; }

    // Starts the program in a mount namespace of its own, after `prepare` (shell commands) has
    // run there: what it mounts is seen by this run alone and goes with it. False when this
    // machine gives no right to make one.
    static bool privateMountsWork() {
        // QProcess::execute answers a negative number when the command cannot be started, so a
        // machine without unshare also counts as having no right.
        return QProcess::execute("unshare", {"--mount", "--propagation", "private", "true"}) == 0;
    }
    void startInPrivateMounts(QProcess& process, const QByteArray& mode, const QString& prepare) {
        process.setProcessEnvironment(environment(mode, {}));
        // With sh -c the first word after the script becomes $0, here the program's path. The exec
        // puts the program in the shell's place, so exit code, state and kill() on this QProcess
        // concern the program itself. A newline joins the two parts, so the program starts even if
        // `prepare` fails.
        process.start("unshare", {"--mount", "--propagation", "private", "sh", "-c",
                                  prepare + "\nexec \"$0\"", bin() + "/tallymar"});
    }
    void makeDesktop() { QDir().mkpath(home() + "/Desktop"); }

    // Starts the program without waiting for its end.
    void start(QProcess& process, const QByteArray& mode) {
        process.setProcessEnvironment(environment(mode, {}));
        process.start(bin() + "/tallymar");
    }
    QProcessEnvironment environment(const QByteArray& mode, const QString& scaleFactor) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!scaleFactor.isEmpty()) env.insert("QT_SCALE_FACTOR", scaleFactor);
        env.insert("HOME", home());
        env.insert("XDG_CONFIG_HOME", home() + "/config");
        env.insert("XDG_DATA_HOME", home() + "/data");
        env.insert("TMPDIR", dir_.path());
        // The offscreen platform lets the windows open on a machine without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TALLYMAR_STUB_MODE", QString::fromUtf8(mode));
        // An inherited value would hide whether the host published the folder itself.
        env.remove("TALLYMAR_LOG_DIR");
        return env;
    }

    // Runs the program to its end; answers false when it does not end (the process is killed).
    bool run(const QByteArray& mode, const QStringList& arguments = {},
             const QString& scaleFactor = {}) {
        process_.setProcessEnvironment(environment(mode, scaleFactor));
        process_.start(bin() + "/tallymar", arguments);
        // Two minutes is the limit. After the kill, the second wait collects the process, so that
        // the QProcess can be started again.
        if (!process_.waitForFinished(120'000)) {
            process_.kill();
            process_.waitForFinished();
            return false;
        }
        return true;
    }

    QString desktopLogs() const { return home() + "/Desktop/Tallymar Logs"; }
    QString dataLogs() const { return home() + "/data/Tallymar/logs"; }

    // The texts of the native log's lines, without their time stamps.
    static QStringList nativeLines(const QString& folder) {
        QFile file(folder + "/tallymar_native.log");
        if (!file.open(QIODevice::ReadOnly)) return {};
        static const QRegularExpression stamp(
            "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z (.*)\\r$");
        QStringList lines;
        for (const QByteArray& raw : file.readAll().split('\n')) {
            if (raw.isEmpty()) continue;
            const auto match = stamp.match(QString::fromUtf8(raw));
            // A line of the wrong shape is kept with a mark instead of dropped, so comparisons
            // with the expected texts fail and show it.
            lines.append(match.hasMatch() ? match.captured(1) : "UNSTAMPED " + raw);
        }
        return lines;
    }
    static QStringList report(const QString& folder) {
        QFile file(folder + "/stub_report.txt");
        // A missing report and an empty one look the same, so callers can poll for a non-empty
        // list as the sign that the app's entry point has run.
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    // Holds the outcome of the latest run(); programs begun with start() or startInPrivateMounts()
    // use the caller's own QProcess.
    QProcess& process() { return process_; }

private:
    QString bin() const { return dir_.path() + "/bin"; }
    QString home() const { return dir_.path() + "/home"; }

    QTemporaryDir dir_;
    QProcess process_;
};

// These lines are compared in order and as a whole, so a new log line in the start sequence has to
// be added here, and the count of 4 in the failure test raised.
const QStringList kStartLines = {
    "Runner process started",
    "Initializing COM",
    "Creating the app project and registering the platform services",
    "Creating the main window",
};

TEST(HostStartup, ANormalCloseEndsWithTheExitLineAndCodeZero) {
    HostRun host;
    host.installStubApp();
    ASSERT_TRUE(host.run("close", {"--flag", "caf\u00e9"}));
    EXPECT_EQ(host.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.process().exitCode(), 0);
    const QStringList end = {"Main window created; entering the message loop",
                             "Runner process exited normally"};
    // Full equality: an extra line, a missing one or an unstamped one fails the test.
    EXPECT_EQ(HostRun::nativeLines(host.dataLogs()), kStartLines + end);
    // The app saw the published folder and the arguments after the program name.
    EXPECT_EQ(
        HostRun::report(host.dataLogs()),
        QStringList({"log_dir=" + host.dataLogs(), "arg=--flag", "arg=caf\u00e9", "argv_end=null",
                     "services=audio_playback,file_selection,permissions,"
                     "bluetooth_thermal_printing,printing,screen_information,sharing,"
                     "sqlite,url_launching,window_management",
                     "device_geometry=10,10,1280x720"}));
}

TEST(HostStartup, TheWindowIsPlacedInNinetySixDpiUnits) {
    // The window is asked for at 10,10 with 1280x720 in units of 96 dpi, and the stub multiplies
    // by the screen's ratio. At 1.25 the origin becomes 12.5, which the stub truncates to 12, and
    // the size becomes 1600x900.
    const std::pair<const char*, const char*> cases[] = {
        {"1.5", "device_geometry=15,15,1920x1080"},  // 144 dpi
        {"1.25", "device_geometry=12,12,1600x900"},  // 120 dpi
    };
    for (const auto& [scale, geometry] : cases) {
        HostRun host;
        host.installStubApp();
        ASSERT_TRUE(host.run("close", {}, QString::fromLatin1(scale)));
        EXPECT_EQ(host.process().exitCode(), 0) << scale;
        // The stub writes the geometry as the last line of its report.
        EXPECT_EQ(HostRun::report(host.dataLogs()).last(), QString::fromLatin1(geometry)) << scale;
    }
}

TEST(HostStartup, WithADesktopTheLogsGoToItsTallymarLogsFolder) {
    HostRun host;
    host.installStubApp();
    host.makeDesktop();
    ASSERT_TRUE(host.run("close"));
    EXPECT_EQ(host.process().exitCode(), 0);
    EXPECT_EQ(HostRun::nativeLines(host.desktopLogs()).first(), "Runner process started");
    EXPECT_EQ(HostRun::report(host.desktopLogs()).first(), "log_dir=" + host.desktopLogs());
    // The log must go to one place; a copy in the data folder would mean that some line was
    // written before the Desktop was found.
    EXPECT_FALSE(QFile::exists(host.dataLogs() + "/tallymar_native.log"));
}

TEST(HostStartup, AnAppThatStartsNoViewEndsWithCodeOneAndNoExitLine) {
    struct Case {
        const char* name;
        bool installApp;
        QByteArray mode;
    };
    // Without the library the mode has no effect. The third row matters because the entry point
    // answers 0 there: success without an attached view still counts as a failed start.
    const Case cases[] = {
        {"no app library", false, "view"},
        {"entry point fails", true, "fail"},
        {"no view", true, "noview"},
    };
    for (const Case& c : cases) {
        HostRun host;
        if (c.installApp) host.installStubApp();
        ASSERT_TRUE(host.run(c.mode)) << c.name;
        EXPECT_EQ(host.process().exitCode(), 1) << c.name;
        const QStringList lines = HostRun::nativeLines(host.dataLogs());
        EXPECT_EQ(lines.mid(0, 4), kStartLines) << c.name;
        // Just the first four lines and the last are fixed, which leaves room for lines between
        // them that give the cause.
        EXPECT_EQ(lines.last(), "Main window creation failed") << c.name;
        EXPECT_FALSE(lines.contains("Runner process exited normally")) << c.name;
    }
}

TEST(HostStartup, ACrashLeavesTheDumpAndTheCrashLine) {
    HostRun host;
    host.installStubApp();
    ASSERT_TRUE(host.run("crash"));
    // QProcess reports CrashExit when a signal ended the program, so the handler must not turn the
    // crash into an ordinary exit.
    EXPECT_EQ(host.process().exitStatus(), QProcess::CrashExit);
    QFile dump(host.dataLogs() + "/tallymar_crash.dmp");
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    EXPECT_TRUE(dump.readAll().startsWith("Tallymar crash dump\n"));
    const QStringList lines = HostRun::nativeLines(host.dataLogs());
    static const QRegularExpression crash(
        "^UNHANDLED NATIVE CRASH thread=\\d+ code=0xB address=0x[0-9A-F]+ minidump=written$");
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(crash.match(lines.last()).hasMatch()) << lines.last().toStdString();
    EXPECT_FALSE(lines.contains("Runner process exited normally"));
}

}  // namespace

namespace {

// Waits, sleeping between looks, until `done` holds or a minute has passed.
bool eventually(const std::function<bool()>& done) {
    // 600 looks with 100 ms between them make 60 seconds, then comes one last look. The condition
    // is called many times, so it must be able to run repeatedly.
    for (int i = 0; i < 600; ++i) {
        if (done()) return true;
        QThread::msleep(100);
    }
    return done();
}

}  // namespace

TEST(HostStartup, ASecondStartOnTheSameHomeFolderBringsTheFirstForwardAndEnds) {
    HostRun host;
    host.installStubApp();
    // Declared after host and so destroyed before it: if an ASSERT leaves the test early, QProcess
    // kills the program before its folder is deleted.
    QProcess first;
    host.start(first, "view");
    ASSERT_TRUE(first.waitForStarted(60'000));
    // The second start has to wait until the first run is up, or the two would race and either
    // could be the one that stays.
    ASSERT_TRUE(eventually([&] { return !HostRun::report(host.dataLogs()).isEmpty(); }))
        << "the first run never showed its view";
    // In "view" mode the stub would stay up, so run() answers true just because the second program
    // ended by itself.
    ASSERT_TRUE(host.run("view"));
    EXPECT_EQ(host.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.process().exitCode(), 0);
    // Both runs append to one log, so the line is looked for anywhere in it.
    EXPECT_TRUE(HostRun::nativeLines(host.dataLogs())
                    .contains("Already running: the running window was asked to come to the "
                              "front"));
    EXPECT_EQ(first.state(), QProcess::Running) << "the first run goes on";
    first.kill();
    first.waitForFinished();
}

TEST(HostStartup, TheLockOfARunThatWasKilledIsTakenOver) {
    HostRun host;
    host.installStubApp();
    QProcess crashed;
    host.start(crashed, "view");
    ASSERT_TRUE(crashed.waitForStarted(60'000));
    ASSERT_TRUE(eventually([&] { return !HostRun::report(host.dataLogs()).isEmpty(); }));
    crashed.kill();  // SIGKILL: no chance to remove the lock
    ASSERT_TRUE(crashed.waitForFinished(60'000));
    // The "close" mode lets the new run end by itself once it has got past the stale lock.
    ASSERT_TRUE(host.run("close"));
    EXPECT_EQ(host.process().exitCode(), 0);
    const QStringList lines = HostRun::nativeLines(host.dataLogs());
    EXPECT_FALSE(lines.filter("Already running").size() > 0) << lines.join("\n").toStdString();
    EXPECT_EQ(lines.last(), "Runner process exited normally");
}

// A documents folder that cannot take the lock file (read-only, or a disk full to its last
// byte) is not another run: the program starts, logs why, and its start reports the folder's
// fault; nothing says that Tallymar is already running.
TEST(HostStartup, ADocumentsFolderThatCannotBeWrittenIsNotTakenForARunningProgram) {
    if (!HostRun::privateMountsWork()) GTEST_SKIP() << "no right to mount a file system here";
    struct Case {
        const char* name;
        const char* mount;
        const char* problem;
    };
    // The second mount is filled from /dev/zero until writing fails; the closing `true` hides that
    // expected error. The problem text is the part of the log line between the brackets.
    const Case cases[] = {
        {"read-only", "mount -t tmpfs -o ro,size=64k tmpfs \"$DOCS\"", "the disk is read-only"},
        {"full",
         "mount -t tmpfs -o size=64k tmpfs \"$DOCS\" && (cat /dev/zero > \"$DOCS/fill\"; true)",
         "the disk is full"},
    };
    for (const Case& c : cases) {
        HostRun host;
        host.installStubApp();
        QProcess run;
        // DOCS is set in the shell first because the mount commands refer to it, and the folder
        // must exist before something can be mounted on it.
        host.startInPrivateMounts(
            run, "close",
            "DOCS='" + host.documents() + "'\nmkdir -p \"$DOCS\" && " + c.mount + " 2>/dev/null");
        ASSERT_TRUE(run.waitForFinished(120'000)) << c.name;
        EXPECT_EQ(run.exitCode(), 0) << c.name << run.readAllStandardError().toStdString();
        // The mount covers Documents alone and is gone from this side. The logs lie under the data
        // folder, so they can be written by the program and read here.
        const QStringList lines = HostRun::nativeLines(host.dataLogs());
        EXPECT_TRUE(lines.filter("Already running").isEmpty()) << c.name;
        EXPECT_TRUE(lines.contains(QStringLiteral("The single-instance lock could not be made (") +
                                   c.problem + "); starting without it for now"))
            << c.name << ": " << lines.join("\n").toStdString();
        EXPECT_FALSE(HostRun::report(host.dataLogs()).isEmpty()) << c.name << ": the app started";
        EXPECT_EQ(lines.last(), "Runner process exited normally") << c.name;
    }
}

// With the real app, that start ends on the page that says why, with Retry: the database
// cannot be written there either.
TEST(HostStartup, WithTheRealAppAReadOnlyDocumentsFolderShowsWhyTheStartFailed) {
    if (!HostRun::privateMountsWork()) GTEST_SKIP() << "no right to mount a file system here";
    HostRun host;
    host.installRealApp();
    QProcess run;
    host.startInPrivateMounts(run, "view",
                              "DOCS='" + host.documents() +
                                  "'\nmkdir -p \"$DOCS\" && mount -t tmpfs -o ro,size=64k tmpfs "
                                  "\"$DOCS\"");
    ASSERT_TRUE(run.waitForStarted(60'000));
    const QString appLog = host.dataLogs() + "/tallymar.log";
    // Opens the file anew at each look, since the app is still writing it; until the file exists
    // the text is empty, which counts as not yet.
    const auto logText = [&] {
        QFile file(appLog);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    EXPECT_TRUE(eventually([&] {
        return logText().contains("Session gate: database bootstrap failed");
    })) << logText().toStdString();
    EXPECT_FALSE(logText().contains("Already running"));
    // The real app does not heed the stub's mode and waits on its page, so a process that had
    // ended would mean the failure was not shown. The test has to kill it.
    EXPECT_EQ(run.state(), QProcess::Running) << "the page stays up";
    run.kill();
    run.waitForFinished();
}

// A first run that is stopped (or hung) still takes a second start's request, since the system
// queues it, but never answers: the second start says so instead of ending in silence.
TEST(HostStartup, AFirstRunThatDoesNotAnswerGetsASentence) {
    HostRun host;
    host.installStubApp();
    QProcess first;
    host.start(first, "view");
    ASSERT_TRUE(first.waitForStarted(60'000));
    ASSERT_TRUE(eventually([&] { return !HostRun::report(host.dataLogs()).isEmpty(); }));
    // SIGSTOP freezes the process without ending it: its lock and its connections stay, but none
    // of its code runs. This must come after the report appears, or the first run could be frozen
    // before it is able to take requests.
    ASSERT_EQ(::kill(pid_t(first.processId()), SIGSTOP), 0);
    QProcess second;
    host.start(second, "view");
    // The second program is polled through the log and not awaited, as the sentence is what counts
    // here, not its exit.
    EXPECT_TRUE(eventually([&] {
        return HostRun::nativeLines(host.dataLogs())
            .contains(
                "Already running: the running program took the request but did not "
                "answer in time");
    }));
    // Handing over the request is not enough for the success line; the first run has to answer.
    EXPECT_FALSE(HostRun::nativeLines(host.dataLogs())
                     .contains("Already running: the running window was asked to come to the "
                               "front"));
    second.kill();
    second.waitForFinished();
    ::kill(pid_t(first.processId()), SIGCONT);
    first.kill();
    first.waitForFinished();
}
