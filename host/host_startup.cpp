#include "host_startup.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <memory>

#include "app_window.h"
#include "host_application.h"
#include "host_project.h"
#include "platform/host_platform.h"
#include "single_instance.h"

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

    // One run per database: a second start brings the first to the front, or says that it
    // runs, and ends before it opens anything.
    SingleInstance instance(SingleInstance::defaultLockPath());
    QPointer<AppWindow> shown;
    const SingleInstance::Start start = instance.start([&shown] {
        if (shown == nullptr) return;
        if (shown->isMinimized()) shown->showNormal();
        shown->show();
        shown->raise();
        shown->activateWindow();
    });
    switch (start) {
        case SingleInstance::Start::first:
            break;
        case SingleInstance::Start::lockUnavailable:
            // Nothing else runs: the folder or the disk is at fault, and the start reports it on
            // its page with Retry (the database cannot be written there either). The lock is
            // taken as soon as it can be.
            AppendNativeLog(("The single-instance lock could not be made (" +
                             instance.lockProblem() + "); starting without it for now")
                                .toUtf8()
                                .toStdString());
            instance.keepTrying();
            break;
        case SingleInstance::Start::raisedRunning:
            AppendNativeLog("Already running: the running window was asked to come to the front");
            return 0;
        case SingleInstance::Start::alreadyRunning:
        case SingleInstance::Start::notAnswering: {
            const bool silent = start == SingleInstance::Start::notAnswering;
            AppendNativeLog(silent ? "Already running: the running program took the request but "
                                     "did not answer in time"
                                   : "Already running: the running program did not answer");
            QMessageBox::information(nullptr, QStringLiteral("Tallymar"),
                                     silent ? SingleInstance::notAnsweringSentence()
                                            : SingleInstance::alreadyRunningSentence());
            return 0;
        }
    }

    auto window = std::make_unique<AppWindow>(std::move(project), &application);
    shown = window.get();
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
