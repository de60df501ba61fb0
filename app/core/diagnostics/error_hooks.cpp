#include "error_hooks.h"

#include <QtGlobal>

#include "core/diagnostics/crash_logger.h"
#include "main_entry.h"
#include "stack_trace.h"

namespace {

QtMessageHandler previousMessageHandler = nullptr;
std::terminate_handler previousTerminateHandler = nullptr;
bool messageHandlerInstalled = false;
bool terminateHandlerInstalled = false;
// A message raised while a message is being recorded is passed on, not recorded again.
thread_local bool recordingMessage = false;

QString contextDescription(const QMessageLogContext& context) {
    if (context.file == nullptr) return kFrameworkErrorContext;
    QString description =
        QString::fromUtf8(context.file) + QLatin1Char(':') + QString::number(context.line);
    if (context.function != nullptr) {
        description +=
            QStringLiteral(" (") + QString::fromUtf8(context.function) + QLatin1Char(')');
    }
    return description;
}

void frameworkMessageHandler(QtMsgType type, const QMessageLogContext& context,
                             const QString& message) {
    if (isRecordedFrameworkMessage(type, context.category, message) && !recordingMessage) {
        recordingMessage = true;
        CrashLogger::recordError(message, currentStackTrace(1), contextDescription(context));
        recordingMessage = false;
    }
    if (previousMessageHandler != nullptr) {
        previousMessageHandler(type, context, message);
    } else {
        const QString formatted = qFormatLogMessage(type, context, message);
        fprintf(stderr, "%s\n", formatted.toLocal8Bit().constData());
        fflush(stderr);
    }
}

[[noreturn]] void platformTerminateHandler() {
    const std::exception_ptr error = std::current_exception();
    if (error) {
        CrashLogger::recordError(error, currentStackTrace(1), kPlatformErrorContext);
    } else {
        CrashLogger::recordError(QStringLiteral("terminate called without an active exception"),
                                 currentStackTrace(1), kPlatformErrorContext);
    }
    if (previousTerminateHandler != nullptr) previousTerminateHandler();
    std::abort();
}

}  // namespace

bool isRecordedFrameworkMessage(QtMsgType type, const char* category, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) return true;
    if (type != QtWarningMsg) return false;
    // Warnings are mostly about the machine (no sound server, a missing font, a platform
    // plugin detail) and belong on the debug output. Only the ones where building, laying out
    // or painting a widget went wrong are errors of the app; Qt names the failing class first.
    static const QLatin1String kWidgetMachinery[] = {
        QLatin1String("QLayout"),
        QLatin1String("QBoxLayout"),
        QLatin1String("QGridLayout"),
        QLatin1String("QFormLayout"),
        QLatin1String("QStackedLayout"),
        QLatin1String("QWidget"),
        QLatin1String("QPainter"),
        QLatin1String("QPaintDevice"),
        QLatin1String("QPaintEngine"),
        QLatin1String("QBackingStore"),
        QLatin1String("QWidgetRepaintManager"),
        QLatin1String("QGesture"),
    };
    const bool defaultCategory = category == nullptr || qstrcmp(category, "default") == 0;
    const bool widgetsCategory = category != nullptr && qstrncmp(category, "qt.widgets", 10) == 0;
    if (!defaultCategory && !widgetsCategory) return false;
    for (const QLatin1String& prefix : kWidgetMachinery) {
        if (message.startsWith(prefix)) return true;
    }
    return false;
}

void recordGuardedZoneError(std::exception_ptr error) {
    CrashLogger::recordError(error, currentStackTrace(1), kGuardedZoneErrorContext);
}

void installGuardedZoneHandler(TallymarHost& host) {
    host.setUncaughtErrorHandler([](std::exception_ptr error) { recordGuardedZoneError(error); });
}

void installFrameworkErrorHandler() {
    // Installing again replaces ours by ours; the handler kept is still the one from before.
    const QtMessageHandler previous = qInstallMessageHandler(frameworkMessageHandler);
    if (!messageHandlerInstalled) previousMessageHandler = previous;
    messageHandlerInstalled = true;
}

void installPlatformErrorHandler() {
    const std::terminate_handler previous = std::set_terminate(platformTerminateHandler);
    if (!terminateHandlerInstalled) previousTerminateHandler = previous;
    terminateHandlerInstalled = true;
}
