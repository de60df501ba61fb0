/*
 * Runs the built app library inside AppWindow and checks the traces it leaves in a temporary home:
 * two log files and a database. The home and XDG variables must be set first, since the log folder
 * is resolved from them and then published through TALLYMAR_LOG_DIR. After the window is created
 * the test pumps events until the database file appears, then closes the window from within the
 * event loop.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "app_window.h"
#include "host_application.h"
#include "platform/host_platform.h"

namespace {

QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The real app library in the host's window, with a home of the test's own.
TEST(RealApp, StartsInTheWindowWritesItsLogBesideTheNativeOneAndCreatesTheDatabase) {
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    // Below this folder the log directory must resolve to data/Tallymar/logs, which the next
    // assertion pins down.
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    const QString logs = home.path() + "/data/Tallymar/logs";
    PublishLogDirectory(ResolveLogDirectory());
    ASSERT_EQ(qgetenv("TALLYMAR_LOG_DIR"), logs.toUtf8());
    AppendNativeLog("Runner process started");

    HostProject project = HostProject::besideExecutable(QStringLiteral("/nowhere"), {});
    project.appLibrary = QStringLiteral(APP_LIBRARY_PATH);
    AppWindow window(project, static_cast<HostApplication*>(QCoreApplication::instance()));
    ASSERT_TRUE(window.create(QStringLiteral("Tallymar"), QPoint(10, 10), QSize(1280, 720)));
    ASSERT_NE(window.childContent(), nullptr);
    EXPECT_EQ(window.childContent()->objectName(), QStringLiteral("appProviderScope"));
    EXPECT_TRUE(
        readAll(logs + "/tallymar.log")
            .contains(" [INFO] TallymarApp mounted; control returned to the UI framework\r\n"));
    EXPECT_TRUE(readAll(logs + "/tallymar_native.log").contains("Z Runner process started\r\n"));

    // The database opens on its worker; the guard only keeps a broken build from hanging.
    const QString database = home.path() + "/Documents/tallymar.db.sqlite";
    const QDeadlineTimer guard(120'000);
    // Events are handled in slices of at most 50 ms, so the app keeps running while the file is
    // awaited. The loop ends on either condition, hence the separate check after it.
    while (!QFile::exists(database) && !guard.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_TRUE(QFile::exists(database));

    window.setQuitWhenClosed(true);
    QTimer::singleShot(0, &window, [&window] { window.close(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    // The variable was published to the whole process and would otherwise point later tests at a
    // deleted folder.
    qunsetenv("TALLYMAR_LOG_DIR");
}

}  // namespace
