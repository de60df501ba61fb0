/*
 * Sends three kinds of failure to CrashLogger, each with a stack trace and a context text: Qt
 * messages, errors the host did not catch, and program termination. The Qt and terminate hooks are
 * process-wide; they record first and then call the handler that stood before them, so earlier
 * behaviour stays in place.
 */
#include "error_hooks.h"

#include <QtGlobal>

#include "core/diagnostics/crash_logger.h"
#include "main_entry.h"
#include "stack_trace.h"

namespace {

// The handlers found at the first installation; the flags below tell whether they have been stored
// yet, since null is also a possible earlier terminate handler.
QtMessageHandler previousMessageHandler = nullptr;
std::terminate_handler previousTerminateHandler = nullptr;
bool messageHandlerInstalled = false;
bool terminateHandlerInstalled = false;
// A message raised while a message is being recorded is passed on, not recorded again.
thread_local bool recordingMessage = false;

QString contextDescription(const QMessageLogContext& context) {
    // Qt leaves the file null when a message carries no source position.
    if (context.file == nullptr) return kFrameworkErrorContext;
    QString description =
        QString::fromUtf8(context.file) + QLatin1Char(':') + QString::number(context.line);
    // Gives, for example, "view.cpp:42 (void load())".
    if (context.function != nullptr) {
        description +=
            QStringLiteral(" (") + QString::fromUtf8(context.function) + QLatin1Char(')');
    }
    return description;
}

void frameworkMessageHandler(QtMsgType type, const QMessageLogContext& context,
                             const QString& message) {
    // Debug and info messages are passed on but not recorded.
    const bool isError = type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg;
    if (isError && !recordingMessage) {
        recordingMessage = true;
        CrashLogger::recordError(message, currentStackTrace(1), contextDescription(context));
        recordingMessage = false;
    }
    if (previousMessageHandler != nullptr) {
        previousMessageHandler(type, context, message);
    } else {
        // With no stored handler the message is written here, and flushed because Qt may abort
        // after a fatal one.
        const QString formatted = qFormatLogMessage(type, context, message);
        fprintf(stderr, "%s\n", formatted.toLocal8Bit().constData());
        fflush(stderr);
    }
}

[[noreturn]] void platformTerminateHandler() {
    // Null when terminate was called for a reason other than an exception, so a plain text is
    // recorded instead.
    const std::exception_ptr error = std::current_exception();
    if (error) {
        CrashLogger::recordError(error, currentStackTrace(1), kPlatformErrorContext);
    } else {
        CrashLogger::recordError(QStringLiteral("terminate called without an active exception"),
                                 currentStackTrace(1), kPlatformErrorContext);
    }
    if (previousTerminateHandler != nullptr) previousTerminateHandler();
    // Reached when there is no earlier handler or it returned; this function must not return.
    std::abort();
}

}  // namespace

void recordGuardedZoneError(std::exception_ptr error) {
    CrashLogger::recordError(error, currentStackTrace(1), kGuardedZoneErrorContext);
}

void installGuardedZoneHandler(TallymarHost& host) {
    host.setUncaughtErrorHandler([](std::exception_ptr error) { recordGuardedZoneError(error); });
}

void installFrameworkErrorHandler() {
    // Installing again replaces ours by ours; the handler kept is still the one from before.
    const QtMessageHandler previous = qInstallMessageHandler(frameworkMessageHandler);
    // A second installation gets our own handler back; storing it would make
    // frameworkMessageHandler call itself without end.
    if (!messageHandlerInstalled) previousMessageHandler = previous;
    messageHandlerInstalled = true;
}

void installPlatformErrorHandler() {
    const std::terminate_handler previous = std::set_terminate(platformTerminateHandler);
    // The same rule as for messages: our own handler must not become its own predecessor.
    if (!terminateHandlerInstalled) previousTerminateHandler = previous;
    terminateHandlerInstalled = true;
}
