#include "host_startup.h"

#include <QCoreApplication>
#include <memory>

#include "app_window.h"
#include "host_application.h"
#include "host_project.h"
#include "platform/host_platform.h"

int RunHost(int argc, char** argv) {
    InstallNativeCrashFilter();
    PublishLogDirectory(ResolveLogDirectory());
    AppendNativeLog("Runner process started");
    if (!AttachParentConsole() && DebuggerPresent()) AttachDebugConsole();
    AppendNativeLog("Initializing COM");
    InitializeCom();

    AppendNativeLog("Creating the app project and registering the platform services");
    // Read before Qt takes its own options out of argv.
    std::vector<std::string> arguments = CommandLineArgumentsUtf8(argc, argv);
    HostApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tallymar"));
    application.setQuitOnLastWindowClosed(false);
    HostProject project =
        HostProject::besideExecutable(QCoreApplication::applicationDirPath(), std::move(arguments));

    auto window = std::make_unique<AppWindow>(std::move(project), &application);
    AppendNativeLog("Creating the main window");
    if (!window->create(QStringLiteral("Tallymar"), QPoint(10, 10), QSize(1280, 720))) {
        AppendNativeLog("Main window creation failed");
        return 1;
    }
    AppendNativeLog("Main window created; entering the message loop");
    window->setQuitWhenClosed(true);
    application.exec();
    window.reset();
    UninitializeCom();
    AppendNativeLog("Runner process exited normally");
    return 0;
}
