/*
 * Appends time-stamped entries to a log file in a folder picked from environment variables.
 * Initialization creates the folder, moves an oversized log aside and then publishes the path;
 * until then the writers find an empty path and drop their text. Breadcrumbs and errors share one
 * write function, under a mutex that also guards the path and the active environment.
 */
#include "core/diagnostics/crash_logger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSysInfo>

#include "core/errors/app_exception.h"

namespace {
// Not recursive: code that holds it must not log, and that includes the environment's now
// function, which writeEntry calls under it.
QMutex logMutex;
QString logFile;
CrashLoggerEnvironment activeEnvironment = CrashLoggerEnvironment::system();

QString join(const QString& folder, const QString& name) {
    return folder + QDir::separator() + name;
}

bool isBlank(const QString& value) { return value.trimmed().isEmpty(); }

void rotateIfNeeded(const QString& file) {
    const QFileInfo info(file);
    // A file of exactly 1048575 bytes stays, one of 1048576 is moved. Only initialize checks this,
    // so a log may grow past the limit during a run.
    if (!info.exists() || info.size() <= CrashLogger::kRotationThreshold) return;
    const QString previous = file + QStringLiteral(".previous");
    // QFile::rename does not overwrite, so the older copy has to go first; one earlier log is
    // kept.
    if (QFile::exists(previous)) QFile::remove(previous);
    QFile::rename(file, previous);
}

void writeEntry(const QString& level, const QString& text) {
    try {
        QMutexLocker lock(&logMutex);
        if (logFile.isEmpty()) return;
        const QString entry = CrashLogger::formatTimestamp(activeEnvironment.now()) +
                              QStringLiteral(" [") + level + QStringLiteral("] ") + text +
                              QStringLiteral("\r\n");
        QFile file(logFile);
        // Without the Text flag, line ends are written as they stand: CRLF after the entry, a bare
        // LF before a stack trace.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
        file.write(entry.toUtf8());
        file.flush();
        file.close();
    } catch (...) {
        // A lost entry is better than a disturbed app.
    }
}
}  // namespace

CrashLoggerEnvironment CrashLoggerEnvironment::system() {
    CrashLoggerEnvironment env;
    env.variable = [](const QString& name) {
        return qEnvironmentVariable(name.toUtf8().constData());
    };
    env.directoryExists = [](const QString& path) { return QFileInfo(path).isDir(); };
    env.tempPath = [] { return QDir::toNativeSeparators(QDir::tempPath()); };
    env.now = [] { return Clock::now(); };
#ifdef Q_OS_WIN
    env.platform = QStringLiteral("windows");
#else
    env.platform = QSysInfo::kernelType();
#endif
    env.osVersion = QSysInfo::prettyProductName();
    return env;
}

QString CrashLogger::logDirectory(const CrashLoggerEnvironment& env) {
    const QString explicitDir = env.variable(QStringLiteral("TALLYMAR_LOG_DIR"));
    if (!isBlank(explicitDir)) return explicitDir;
    // The first root whose Desktop exists wins: with OneDrive set but no Desktop in it, the search
    // goes on to USERPROFILE. The Tallymar Logs folder itself need not exist yet.
    for (const char* name : {"OneDriveCommercial", "OneDriveConsumer", "OneDrive", "USERPROFILE"}) {
        const QString root = env.variable(QString::fromLatin1(name));
        if (isBlank(root)) continue;
        const QString desktop = join(root, QStringLiteral("Desktop"));
        if (env.directoryExists(desktop)) return join(desktop, QStringLiteral("Tallymar Logs"));
    }
    const QString localAppData = env.variable(QStringLiteral("LOCALAPPDATA"));
    const QString base = isBlank(localAppData) ? env.tempPath() : localAppData;
    return join(join(base, QStringLiteral("Tallymar")), QStringLiteral("logs"));
}

QString CrashLogger::formatTimestamp(CrashLoggerEnvironment::Clock::time_point time) {
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(time.time_since_epoch()).count();
    qint64 millis = micros / 1000;
    qint64 subMicros = micros % 1000;
    // Division rounds toward zero, so a time before 1970 needs a borrow: -1 microsecond gives 0
    // and -1, which become -1 millisecond and 999, written as 23:59:59.999999.
    if (subMicros < 0) {
        subMicros += 1000;
        millis -= 1;
    }
    QString text = QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC)
                       .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Padding keeps the place value: 7 microseconds after .123 gives .123007, not .1237.
    if (subMicros != 0) text += QStringLiteral("%1").arg(subMicros, 3, 10, QLatin1Char('0'));
    return text + QLatin1Char('Z');
}

void CrashLogger::initialize() { initialize(CrashLoggerEnvironment::system()); }

void CrashLogger::initialize(const CrashLoggerEnvironment& environment) {
    try {
        const QString folder = logDirectory(environment);
        if (!QDir().mkpath(folder)) return;
        const QString file = join(folder, QStringLiteral("tallymar.log"));
        rotateIfNeeded(file);
        {
            // The lock must end with this block, since breadcrumb takes the same mutex and would
            // otherwise wait forever.
            QMutexLocker lock(&logMutex);
            activeEnvironment = environment;
            logFile = file;
        }
        breadcrumb(QStringLiteral("App process started; platform=") + environment.platform +
                   QStringLiteral("; version=") + environment.osVersion);
    } catch (...) {
        // Without a log the app still runs.
    }
}

void CrashLogger::breadcrumb(const QString& text) { writeEntry(QStringLiteral("INFO"), text); }

void CrashLogger::recordError(std::exception_ptr error, const QString& stackTrace,
                              const QString& context) {
    QString errorText;
    // If turning the error into text throws, the entry is still written with a fixed text, so the
    // context and stack trace are kept.
    try {
        errorText = errorDisplayText(error);
    } catch (...) {
        errorText = QStringLiteral("Unknown error");
    }
    recordError(errorText, stackTrace, context);
}

void CrashLogger::recordError(const QString& errorText, const QString& stackTrace,
                              const QString& context) {
    writeEntry(QStringLiteral("ERROR"),
               context + QStringLiteral(": ") + errorText + QLatin1Char('\n') + stackTrace);
}

QString CrashLogger::logFilePath() {
    QMutexLocker lock(&logMutex);
    return logFile;
}

// The file on disk stays; later writes are dropped until initialize succeeds again.
void CrashLogger::resetForTesting() {
    QMutexLocker lock(&logMutex);
    logFile.clear();
    activeEnvironment = CrashLoggerEnvironment::system();
}
