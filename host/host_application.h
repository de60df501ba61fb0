#pragma once

#include <QApplication>
#include <exception>
#include <functional>

// The Qt application of the host. It is the event boundary: an exception that escapes an event
// handler is caught here and handed to the app's handler, so none crosses the event loop.
class HostApplication : public QApplication {
public:
    HostApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    void setUncaughtErrorHandler(std::function<void(std::exception_ptr)> handler);

private:
    std::function<void(std::exception_ptr)> uncaughtErrorHandler_;
};
