/*
 * Builds the host's top-level window and runs the app library inside it. create() prepares the
 * hidden native window, onCreated() fills the service list, and startApp() loads the library and
 * calls its entry point with this window as the host. The app has to call attachChildContent()
 * during that call, because a start that leaves no view counts as failed. From then on the view
 * follows the window's size.
 */
#include "app_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLibrary>
#include <QTimer>

#include "host_application.h"
#include "platform/host_platform.h"
#include "platform_services.h"

AppWindow::AppWindow(HostProject project, HostApplication* application)
    : project_(std::move(project)), application_(application) {}

AppWindow::~AppWindow() {
    // The app's view goes first, while the window it lives in still exists.
    delete childContent_.data();
}

bool AppWindow::create(const QString& title, const QPoint& origin, const QSize& size) {
    setWindowTitle(title);
    const QString icon = project_.assetsFolder + QStringLiteral("/images/logo.png");
    if (QFileInfo::exists(icon)) setWindowIcon(QIcon(icon));
    // Creates the native window (still hidden) so the title bar can take the user's theme.
    ApplyTitleBarTheme(reinterpret_cast<void*>(winId()));
    // Set before resize(), so that a smaller requested size is raised to the minimum.
    setMinimumSize(kMinimumSize);
    move(origin);
    resize(size);
    return onCreated();
}

bool AppWindow::onCreated() {
    // The list is complete before startApp(), since the app may ask for platformServices() from
    // inside its entry point.
    registeredServices_.clear();
    for (const QString& service : hostPlatformServiceNames()) registeredServices_.append(service);
    if (!startApp()) return false;
    // The window stays hidden until the event loop runs, so the first frame shows the app's view
    // (in full screen already when the app restored it).
    QTimer::singleShot(0, this, [this] { show(); });
    return true;
}

bool AppWindow::startApp() {
    // Destroying a QLibrary does not unload the library, so the app's code stays mapped after this
    // function returns.
    QLibrary library(project_.appLibrary);
    if (!library.load()) {
        AppendNativeLog("App library could not be loaded: " + library.errorString().toStdString());
        return false;
    }
    const auto entry = reinterpret_cast<TallymarAppEntry>(library.resolve(kTallymarAppEntrySymbol));
    if (entry == nullptr) {
        AppendNativeLog("App library has no entry point");
        return false;
    }
    // The pointers refer to the strings in project_.arguments, which must stay unchanged while the
    // app may use them. Two arguments give a count of 2 and three entries, the last one null.
    argv_.clear();
    for (const std::string& argument : project_.arguments) argv_.push_back(argument.c_str());
    argv_.push_back(nullptr);
    const int result = entry(this, static_cast<int>(project_.arguments.size()), argv_.data());
    return result == 0 && childContent_ != nullptr;
}

void AppWindow::attachChildContent(QWidget* view) {
    // Attaching the current view again must stop here, or the delete below would destroy the view
    // being attached.
    if (view == nullptr || view == childContent_) return;
    delete childContent_.data();
    childContent_ = view;
    view->setParent(this);
    view->setGeometry(rect());
    view->show();
    view->setFocus();
}

void AppWindow::setUncaughtErrorHandler(std::function<void(std::exception_ptr)> handler) {
    if (application_ != nullptr) application_->setUncaughtErrorHandler(std::move(handler));
}

bool AppWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    HandleNativeWindowMessage(message);
    return QWidget::nativeEvent(eventType, message, result);
}

void AppWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (childContent_ != nullptr) childContent_->setGeometry(rect());
}

void AppWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted() && quitWhenClosed_) QCoreApplication::quit();
}
