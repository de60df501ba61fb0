#pragma once

#include <QString>
#include <QtGlobal>
#include <exception>

class TallymarHost;

// The app's three catch-alls. Each records what reaches it in the crash log with a context
// naming where it was caught, then lets the usual handling go on.

// Context of errors that escape an event handler (the host's event boundary).
inline const QString kGuardedZoneErrorContext = QStringLiteral("Uncaught error in the app zone");
// Context of framework messages that carry no source location.
inline const QString kFrameworkErrorContext = QStringLiteral("Qt framework error");
// Context of errors that end in std::terminate.
inline const QString kPlatformErrorContext = QStringLiteral("Platform error");

// Records errors from the host's event boundary; nothing else happens to them.
void installGuardedZoneHandler(TallymarHost& host);
// Records the framework messages that report a failed build, layout or paint of a widget
// (and every critical or fatal one), then hands each message to the handler that was
// installed before (or prints it the default way), so ordinary warnings reach only the
// debug output.
void installFrameworkErrorHandler();
// Whether the framework hook writes a message of this type and category to the crash log.
bool isRecordedFrameworkMessage(QtMsgType type, const char* category, const QString& message);
// Records the error that ends the process in std::terminate, then lets the earlier terminate
// handler run (which aborts, so the host's crash filter writes its dump).
void installPlatformErrorHandler();

// Records an error caught by the guarded zone (also the start-up body's own catch).
void recordGuardedZoneError(std::exception_ptr error);
