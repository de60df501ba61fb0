/*
 * Checks where the platform layer puts its logs and how it appends lines to the native log. Each
 * test makes its own temporary home first, since the folder is worked out from the environment and
 * from whether a Desktop exists there. The results are then read back from disk or from the
 * published variable.
 */
#include "platform/host_platform.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <filesystem>

#include "scoped_home.h"

namespace {

TEST(ResolveLogDirectory, PrefersTheDesktopAndFallsBackToTheDataFolder) {
    enum class Desktop { missing, folder, folderWithLogs, file };
    struct Case {
        const char* name;
        Desktop desktop;
        bool expectDesktop;
    };
    const Case cases[] = {
        {"no desktop", Desktop::missing, false},
        {"desktop", Desktop::folder, true},
        {"desktop with an earlier log folder", Desktop::folderWithLogs, true},
        {"desktop not usable", Desktop::file, false},
    };
    for (const Case& c : cases) {
        ScopedHome home;
        if (c.desktop == Desktop::folder) home.makeDesktop();
        if (c.desktop == Desktop::folderWithLogs)
            QDir().mkpath(QString::fromStdString(home.desktopLogs()));
        if (c.desktop == Desktop::file) {
            // A plain file named Desktop takes the folder's place, so no log folder can be made
            // below it and the data folder has to serve.
            QFile file(QString::fromStdString(home.root() + "/Desktop"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        const std::filesystem::path folder = ResolveLogDirectory();
        const std::string expected = c.expectDesktop ? home.desktopLogs() : home.dataLogs();
        EXPECT_EQ(folder.string(), expected) << c.name;
        // Resolving must also create the folder: in the fallback cases nothing in the test has
        // made it.
        EXPECT_TRUE(std::filesystem::is_directory(folder)) << c.name;
        if (!c.expectDesktop) {
            // A fallback must not leave a half-made log folder on the Desktop.
            EXPECT_FALSE(std::filesystem::exists(home.desktopLogs())) << c.name;
        }
    }
}

TEST(ResolveLogDirectory, AppliesTheRuleAnewOnEveryCall) {
    ScopedHome home;
    EXPECT_EQ(ResolveLogDirectory().string(), home.dataLogs());
    home.makeDesktop();
    // The same process gets a new answer as soon as a Desktop appears, so a result cached from the
    // first call would fail here.
    EXPECT_EQ(ResolveLogDirectory().string(), home.desktopLogs());
}

TEST(PublishLogDirectory, SetsTheVariableTheAppReads) {
    ScopedHome home;
    PublishLogDirectory(ResolveLogDirectory());
    // The variable outlives the call, which is why ScopedHome unsets it at the end along with
    // those it set itself.
    EXPECT_EQ(qgetenv("TALLYMAR_LOG_DIR").toStdString(), home.dataLogs());
}

TEST(AppendNativeLog, AppendsStampedCrLfLinesToTheNativeLog) {
    ScopedHome home;
    home.makeDesktop();
    AppendNativeLog("Runner process started");
    AppendNativeLog("second line");
    const QString log =
        QString::fromUtf8(ScopedHome::read(home.desktopLogs() + "/tallymar_native.log"));
    // Anchored at both ends, the pattern also proves that the second call appended and that
    // nothing else was written.
    static const QRegularExpression shape(
        "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z Runner process started\\r\\n"
        "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z second line\\r\\n$");
    EXPECT_TRUE(shape.match(log).hasMatch()) << log.toStdString();
}

TEST(AppendNativeLog, KeepsALongLineWhole) {
    ScopedHome home;
    const std::string text(5000, 'x');
    AppendNativeLog(text);
    const QByteArray log = ScopedHome::read(home.dataLogs() + "/tallymar_native.log");
    // The stamp takes 25 bytes, 24 up to the Z and one blank; with 5000 characters and the CR LF
    // the file has 5027. A fixed line buffer that cut the text would show up here.
    EXPECT_EQ(log.size(), 25 + 5000 + 2);
    EXPECT_TRUE(log.endsWith(QByteArray::fromStdString(text) + "\r\n"));
}

TEST(AppendNativeLog, DropsTheLineSilentlyWhenTheFileCannotBeOpened) {
    ScopedHome home;
    home.makeDesktop();
    // A folder in the log file's place cannot be opened for appending.
    QDir().mkpath(QString::fromStdString(home.desktopLogs() + "/tallymar_native.log"));
    AppendNativeLog("lost");
    // The call reports nothing, so what is checked is that it returns and leaves the folder
    // standing.
    EXPECT_TRUE(std::filesystem::is_directory(home.desktopLogs() + "/tallymar_native.log"));
}

}  // namespace
