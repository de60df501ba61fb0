#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "host_project.h"
#include "main_entry.h"

class HostApplication;

// The host's main window: a plain top-level window whose only child is the app's root view.
// It loads the app library when it is created, registers the platform services, hands control
// to the app's entry point and shows itself once the event loop runs.
class AppWindow : public QWidget, public TallymarHost {
public:
    // application may be null (tests without a HostApplication): errors at the event boundary
    // then have no receiver.
    AppWindow(HostProject project, HostApplication* application);
    ~AppWindow() override;

    // The smallest window every screen of the app still works in: a narrow phone-like width
    // that keeps the bottom navigation, and the height of a laptop screen less its task bar.
    static constexpr QSize kMinimumSize{480, 600};

    // Creates the window hidden, with the title, the origin and the size in 96-dpi units (Qt's
    // device-independent pixels), no smaller than kMinimumSize, then starts the app. False when the
    // app library cannot be loaded, has no entry point, or starts no view.
    bool create(const QString& title, const QPoint& origin, const QSize& size);

    // Ends the application's event loop when the window is closed.
    void setQuitWhenClosed(bool quit) { quitWhenClosed_ = quit; }

    QWidget* childContent() const { return childContent_; }

    // TallymarHost
    QWidget* mainWindow() override { return this; }
    void attachChildContent(QWidget* view) override;
    QStringList platformServices() const override { return registeredServices_; }
    void setUncaughtErrorHandler(std::function<void(std::exception_ptr)> handler) override;

protected:
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool onCreated();
    bool startApp();

    HostProject project_;
    HostApplication* application_;
    QStringList registeredServices_;
    QPointer<QWidget> childContent_;
    bool quitWhenClosed_ = false;
    // The entry point's argv must outlive the call: the app may keep it.
    std::vector<const char*> argv_;
};
