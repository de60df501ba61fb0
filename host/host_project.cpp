/*
 * Derives the app's locations from the executable's folder without checking that they exist:
 * "/opt/host" gives "/opt/host/data", with "assets" and the app library inside it.
 */
#include "host_project.h"

#include <QDir>

HostProject HostProject::besideExecutable(const QString& executableFolder,
                                          std::vector<std::string> arguments) {
    const QDir data(QDir(executableFolder).filePath(QStringLiteral("data")));
    HostProject project;
    project.dataFolder = data.path();
    project.assetsFolder = data.filePath(QStringLiteral("assets"));
#if defined(Q_OS_WIN)
    project.appLibrary = data.filePath(QStringLiteral("app.dll"));
#else
    project.appLibrary = data.filePath(QStringLiteral("app.so"));
#endif
    project.arguments = std::move(arguments);
    return project;
}
