#pragma once

// The contract between the host executable and the app library it loads (data/app.so). Both
// sides are built by the same compiler from this one header.

#include <QStringList>
#include <exception>
#include <functional>

class QWidget;

// What the host offers the app.
class TallymarHost {
public:
    virtual ~TallymarHost() = default;

    // The main window. Its size and title bar belong to the host; the app's window manager only
    // switches it in and out of full screen.
    virtual QWidget* mainWindow() = 0;

    // Makes view the window's only content, filling its client area, with the keyboard focus.
    virtual void attachChildContent(QWidget* view) = 0;

    // The platform services the host registered, in registration order.
    virtual QStringList platformServices() const = 0;

    // Receives every exception that escapes an event handler at the application's event
    // boundary (no exception may cross the event loop). Replaces an earlier handler.
    virtual void setUncaughtErrorHandler(std::function<void(std::exception_ptr)> handler) = 0;
};

// The app's exported entry point: argv holds the UTF-8 arguments after the program name. Answers
// 0 once the app has attached its view; any other value means the app could not start a view.
using TallymarAppEntry = int (*)(TallymarHost* host, int argc, const char* const* argv);
inline constexpr char kTallymarAppEntrySymbol[] = "tallymarAppMain";

extern "C" Q_DECL_EXPORT int tallymarAppMain(TallymarHost* host, int argc, const char* const* argv);
