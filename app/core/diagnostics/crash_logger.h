#pragma once

#include <QString>
#include <chrono>
#include <exception>
#include <functional>

// What the crash logger reads from the outside world; replaced in tests so that every
// folder rule and the clock can be exercised on any machine.
struct CrashLoggerEnvironment {
    using Clock = std::chrono::system_clock;

    // The value of an environment variable; empty when unset.
    std::function<QString(const QString& name)> variable;
    std::function<bool(const QString& path)> directoryExists;
    std::function<QString()> tempPath;
    std::function<Clock::time_point()> now;
    QString platform;
    QString osVersion;

    static CrashLoggerEnvironment system();
};

// The app's own plain-text log, "tallymar.log" beside the host's native log: INFO
// breadcrumbs of the start-up and an ERROR entry with stack trace for every error that
// reaches the hooks. Entries are "<UTC time> [LEVEL] <text>" + CRLF, appended and flushed
// one by one, so a crash right after an entry loses nothing. Logging never disturbs the
// app: no operation throws, and every write before initialize() (or after it failed) is
// dropped.
class CrashLogger {
public:
    static constexpr qint64 kRotationThreshold = 1048575;

    static void initialize();
    static void initialize(const CrashLoggerEnvironment& environment);
    static void breadcrumb(const QString& text);
    // The entry's text is "<context>: <error text>\n<stack trace>".
    static void recordError(std::exception_ptr error, const QString& stackTrace,
                            const QString& context);
    static void recordError(const QString& errorText, const QString& stackTrace,
                            const QString& context);

    // The log file in use; empty while unset.
    static QString logFilePath();
    // "2025-03-04T09:15:30.123Z", or with six fraction digits when microseconds are set.
    static QString formatTimestamp(CrashLoggerEnvironment::Clock::time_point time);
    // The folder the environment selects (created only by initialize).
    static QString logDirectory(const CrashLoggerEnvironment& environment);
    // Forgets the log file, so tests can start again.
    static void resetForTesting();
};
