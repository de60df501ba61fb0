/*
 * Wraps Qt's event delivery so that an exception from a receiver ends in the installed handler, or
 * in the native log when there is none.
 */
#include "host_application.h"

#include "platform/host_platform.h"

HostApplication::HostApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool HostApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!uncaughtErrorHandler_) {
            AppendNativeLog("Uncaught exception at the event boundary");
            // False tells the sender that the event was not handled.
            return false;
        }
        // The handler may throw as well; without this second catch its exception would leave
        // notify() and enter Qt's event loop.
        try {
            uncaughtErrorHandler_(error);
        } catch (...) {
            AppendNativeLog("The uncaught-error handler failed");
        }
        return false;
    }
}

void HostApplication::setUncaughtErrorHandler(std::function<void(std::exception_ptr)> handler) {
    uncaughtErrorHandler_ = std::move(handler);
}
