/*
 * Crashes child processes on purpose and checks what the native crash filter leaves on disk. The
 * parent builds a temporary home, forks a child that installs the filter and runs the fault, then
 * reads the child's wait status, the dump and the last log line. Parent and child share nothing
 * but that folder on disk and the status, so the home must exist before the fork.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QRegularExpression>
#include <csignal>
#include <cstdlib>
#include <functional>

#include "platform/host_platform.h"
#include "platform/host_platform_posix.h"
#include "scoped_home.h"

namespace {

// Runs body in a child process that has the crash filter installed; answers its wait status.
int runInChild(const std::function<void()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        // Installed after the fork, so the signal handlers of the test process itself stay as they
        // were.
        InstallNativeCrashFilter();
        // A body that returns reaches _exit(0), which skips destructors and exit handlers; the
        // child thus cannot delete the temporary home the parent still has to read.
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // This is the raw wait status, not an exit code: callers take it apart with WIFSIGNALED,
    // WTERMSIG or WIFEXITED.
    return status;
}

QString lastLine(const QByteArray& log) {
    // Text ending in a newline splits into one extra empty part, so the last full line is next to
    // last: "a\r\nb\r\n" gives "a\r", "b\r", "" and the answer is "b\r\n". An empty or missing log
    // gives an empty string.
    const QList<QByteArray> lines = log.split('\n');
    return lines.size() >= 2 ? QString::fromUtf8(lines[lines.size() - 2] + '\n') : QString();
}

void faultOnNull() {
    // Both volatiles matter: they keep the compiler from seeing the null and from dropping the
    // store.
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

TEST(NativeCrashFilter, WritesTheDumpAndTheCrashLineThenEndsTheProcess) {
    struct Case {
        const char* name;
        int signal;
        std::function<void()> crash;
    };
    const Case cases[] = {
        {"null pointer", SIGSEGV, faultOnNull},
        {"abort", SIGABRT, [] { std::abort(); }},
        {"illegal instruction", SIGILL, [] { __builtin_trap(); }},
        {"arithmetic", SIGFPE, [] { ::raise(SIGFPE); }},
        {"bus error", SIGBUS, [] { ::raise(SIGBUS); }},
    };
    for (const Case& c : cases) {
        ScopedHome home;
        home.makeDesktop();
        const int status = runInChild(c.crash);
        ASSERT_TRUE(WIFSIGNALED(status)) << c.name;
        EXPECT_EQ(WTERMSIG(status), c.signal) << c.name;

        const QByteArray dump = ScopedHome::read(home.desktopLogs() + "/tallymar_crash.dmp");
        EXPECT_TRUE(dump.startsWith("Tallymar crash dump\n")) << c.name;
        EXPECT_TRUE(dump.contains("signal=" + QByteArray::number(c.signal) + "\n")) << c.name;

        const QString line =
            lastLine(ScopedHome::read(home.desktopLogs() + "/tallymar_native.log"));
        // The code is the signal number in upper-case hex, so SIGSEGV, 11, must appear as 0xB.
        const QRegularExpression shape(
            QStringLiteral(
                "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z UNHANDLED NATIVE CRASH "
                "thread=\\d+ code=0x%1 address=0x[0-9A-F]+ minidump=written\\r\\n$")
                .arg(QString::number(c.signal, 16).toUpper()));
        EXPECT_TRUE(shape.match(line).hasMatch()) << c.name << ": " << line.toStdString();
    }
}

TEST(NativeCrashFilter, ReportsAFailedDumpAndStillEndsTheProcess) {
    ScopedHome home;
    home.makeDesktop();
    // A folder where the dump should go cannot be replaced by a file.
    QDir().mkpath(QString::fromStdString(home.desktopLogs() + "/tallymar_crash.dmp"));
    const int status = runInChild(faultOnNull);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const QString line = lastLine(ScopedHome::read(home.desktopLogs() + "/tallymar_native.log"));
    EXPECT_TRUE(line.endsWith(QStringLiteral(" minidump=failed\r\n"))) << line.toStdString();
}

TEST(NativeCrashFilter, ACrashWithoutARecordLogsOnlyTheThreadAndTheDumpResult) {
    ScopedHome home;
    home.makeDesktop();
    const int status = runInChild([] { WriteNativeCrashReport(SIGSEGV, nullptr, nullptr); });
    // The report is written by a direct call here and no signal is raised, so the child must come
    // back and exit by itself.
    ASSERT_TRUE(WIFEXITED(status));
    const QString line = lastLine(ScopedHome::read(home.desktopLogs() + "/tallymar_native.log"));
    static const QRegularExpression shape(
        "^\\S+Z UNHANDLED NATIVE CRASH thread=\\d+ minidump=written\\r\\n$");
    EXPECT_TRUE(shape.match(line).hasMatch()) << line.toStdString();
}

TEST(NativeCrashFilter, KeepsThePathsFixedAtInstallTime) {
    ScopedHome home;
    // Installed while only the data folder exists; a Desktop made later does not move the dump.
    const int status = runInChild([&home] {
        // The child's folder is made on the real disk, so the parent sees it too and its check of
        // the Desktop path means something.
        home.makeDesktop();
        faultOnNull();
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(std::filesystem::exists(home.dataLogs() + "/tallymar_crash.dmp"));
    EXPECT_FALSE(std::filesystem::exists(home.desktopLogs() + "/tallymar_crash.dmp"));
}

}  // namespace
