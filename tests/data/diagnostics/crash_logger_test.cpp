/*
 * Runs the crash logger against a made-up environment and compares its timestamps, chosen folder
 * and log contents with exact expected values. fakeEnvironment supplies the variables, temporary
 * path and clock, while folders and log files are real ones on disk. The logger is used through
 * static calls and keeps its state between them, so the fixture resets it around each test. A test
 * that writes must call initialize first, because that call picks the folder and settles what
 * logFilePath returns.
 */
#include "core/diagnostics/crash_logger.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <map>

#include "core/errors/app_exception.h"
#include "support/temp_dir.h"

namespace {
using Clock = CrashLoggerEnvironment::Clock;

Clock::time_point at(int64_t micros) {
    return Clock::time_point(std::chrono::microseconds(micros));
}

// 2025-03-04T09:15:30Z
constexpr int64_t kBase = 1741079730LL * 1000000;

CrashLoggerEnvironment fakeEnvironment(std::map<QString, QString> variables, QString temp,
                                       Clock::time_point now = at(kBase)) {
    CrashLoggerEnvironment env;
    // The map is captured by value, so the lambda still works after this function has returned. An
    // unset variable gives a null QString, not an error.
    env.variable = [variables](const QString& name) {
        auto found = variables.find(name);
        return found == variables.end() ? QString() : found->second;
    };
    // This one asks the real disk, so a test that relies on a Desktop folder has to create it
    // first.
    env.directoryExists = [](const QString& path) { return QDir(path).exists(); };
    env.tempPath = [temp] { return temp; };
    // The clock stands still, so entries of one test carry the same timestamp and whole log files
    // can be compared as text.
    env.now = [now] { return now; };
    env.platform = "testos";
    env.osVersion = "1.0";
    return env;
}

// A file that cannot be opened reads as empty, so a missing log and an empty one look alike here.
// Without the Text flag, CRLF arrives unchanged on Windows too.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString sep(const QString& a, const QString& b) { return a + QDir::separator() + b; }

class CrashLoggerTest : public ::testing::Test {
protected:
    void SetUp() override { CrashLogger::resetForTesting(); }
    void TearDown() override { CrashLogger::resetForTesting(); }
    TempDir dir;
};
}  // namespace

TEST_F(CrashLoggerTest, TimestampsAreUtcWithMillisecondsAndMicrosecondsOnlyWhenSet) {
    // 123000 microseconds are exactly 123 milliseconds, so three digits are enough. With 123456 a
    // remainder of 456 is left and six digits are written; with 7 the fraction becomes .000007.
    EXPECT_EQ(CrashLogger::formatTimestamp(at(kBase + 123000)), "2025-03-04T09:15:30.123Z");
    EXPECT_EQ(CrashLogger::formatTimestamp(at(kBase + 123456)), "2025-03-04T09:15:30.123456Z");
    EXPECT_EQ(CrashLogger::formatTimestamp(at(kBase)), "2025-03-04T09:15:30.000Z");
    EXPECT_EQ(CrashLogger::formatTimestamp(at(kBase + 7)), "2025-03-04T09:15:30.000007Z");
}

TEST_F(CrashLoggerTest, FolderRulesInOrder) {
    const QString profile = dir.file("profile");
    const QString oneDrive = dir.file("onedrive");
    // Only these two Desktop folders exist. The paths "nowhere" and "bare" used below are never
    // created, which is what makes the search move on to its next rule.
    QDir().mkpath(sep(profile, "Desktop"));
    QDir().mkpath(sep(oneDrive, "Desktop"));
    const QString temp = dir.file("tmp");
    struct Case {
        const char* name;
        std::map<QString, QString> variables;
        QString expected;
    };
    // An explicit folder is used as given, leading space included, yet a value of spaces alone
    // counts as unset; the last case shows the same for LOCALAPPDATA.
    const std::vector<Case> cases = {
        {"explicit folder wins",
         {{"TALLYMAR_LOG_DIR", " /x/logs"}, {"USERPROFILE", profile}},
         " /x/logs"},
        {"blank explicit folder is ignored",
         {{"TALLYMAR_LOG_DIR", "   "}, {"USERPROFILE", profile}},
         sep(sep(profile, "Desktop"), "Tallymar Logs")},
        {"cloud desktop before the profile",
         {{"OneDrive", oneDrive}, {"USERPROFILE", profile}},
         sep(sep(oneDrive, "Desktop"), "Tallymar Logs")},
        {"a root without a Desktop is skipped",
         {{"OneDriveCommercial", dir.file("nowhere")}, {"USERPROFILE", profile}},
         sep(sep(profile, "Desktop"), "Tallymar Logs")},
        {"local application data",
         {{"USERPROFILE", dir.file("bare")}, {"LOCALAPPDATA", "/lad"}},
         sep(sep("/lad", "Tallymar"), "logs")},
        {"temporary folder last", {{"LOCALAPPDATA", " "}}, sep(sep(temp, "Tallymar"), "logs")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CrashLogger::logDirectory(fakeEnvironment(c.variables, temp)), c.expected)
            << c.name;
    }
}

TEST_F(CrashLoggerTest, WritesCrlfEntriesAndErrorsWithTheirStackTrace) {
    const QString logs = dir.file("logs/app");
    CrashLogger::breadcrumb("before initialize");  // dropped, no throw
    CrashLogger::initialize(fakeEnvironment({{"TALLYMAR_LOG_DIR", logs}}, dir.path()));
    ASSERT_EQ(CrashLogger::logFilePath(), sep(logs, "tallymar.log"));
    CrashLogger::breadcrumb("Database bootstrap started");
    CrashLogger::recordError(std::make_exception_ptr(StateError("No business")),
                             "#0 main\n#1 start", "Database bootstrap failed");
    // CRLF ends each entry, while the line feeds inside the stack trace stay bare. The error entry
    // is the message, a colon, the error's own text and then the trace from the next line.
    EXPECT_EQ(readAll(CrashLogger::logFilePath()),
              "2025-03-04T09:15:30.000Z [INFO] App process started; platform=testos; "
              "version=1.0\r\n"
              "2025-03-04T09:15:30.000Z [INFO] Database bootstrap started\r\n"
              "2025-03-04T09:15:30.000Z [ERROR] Database bootstrap failed: Bad state: No "
              "business\n#0 main\n#1 start\r\n");
}

TEST_F(CrashLoggerTest, RotatesAtStartOnlyFromOneMebibyte) {
    for (const qint64 size : {qint64(1048575), qint64(1048576)}) {
        TempDir logs;
        const QString log = logs.file("tallymar.log");
        const QString previous = log + ".previous";
        QFile old(previous);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // These 16 bytes are the size expected below when the previous log is left alone.
        old.write("older generation");
        old.close();
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        file.close();

        // SetUp runs once per test, not once per pass, so the second size needs its own reset
        // before initialize can work on the new folder.
        CrashLogger::resetForTesting();
        CrashLogger::initialize(fakeEnvironment({{"TALLYMAR_LOG_DIR", logs.path()}}, dir.path()));
        const bool rotated = size > CrashLogger::kRotationThreshold;
        EXPECT_EQ(QFileInfo(previous).size(), rotated ? size : 16) << size;
        // Without rotation the old content stays in front and the start entry is appended after
        // it; with rotation the log begins afresh. The start entry is there in both cases.
        EXPECT_EQ(readAll(log).startsWith("xxx"), !rotated) << size;
        EXPECT_TRUE(readAll(log).contains("App process started")) << size;
    }
}

TEST_F(CrashLoggerTest, AFolderThatCannotBeMadeLeavesTheLogUnset) {
    // A plain file stands where a parent folder is needed, so creating "file/logs" fails whatever
    // the user's permissions are.
    QFile blocker(dir.file("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CrashLogger::initialize(
        fakeEnvironment({{"TALLYMAR_LOG_DIR", dir.file("file/logs")}}, dir.path()));
    EXPECT_TRUE(CrashLogger::logFilePath().isEmpty());
    CrashLogger::breadcrumb("dropped");
    // A null exception pointer with no log open must also pass quietly: an exception escaping from
    // here would fail the test.
    CrashLogger::recordError(std::exception_ptr(), "", "dropped");
    EXPECT_FALSE(QFile::exists(dir.file("file/logs/tallymar.log")));
}
