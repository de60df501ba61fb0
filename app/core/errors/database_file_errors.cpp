/*
 * Composes the messages of the two database file errors once, at construction, and keeps their
 * parts for callers.
 */
#include "core/errors/database_file_errors.h"

#include <QDir>

// The base is built before the members, so the message reads the path and the finding before they
// are moved.
DatabaseDamagedError::DatabaseDamagedError(QString filePath, QString finding, Fault fault)
    : AppException((fault == Fault::anotherProgramsFile
                        ? QStringLiteral("The file is not this app's database: %1 (%2)")
                        : QStringLiteral("The database file is damaged: %1 (%2)"))
                       .arg(finding, QDir::toNativeSeparators(filePath))),
      filePath_(std::move(filePath)),
      finding_(std::move(finding)),
      fault_(fault) {}

QString DatabaseDamagedError::displayText() const {
    return QStringLiteral("Bad state: ") + message();
}

// One arg() call fills both places, so a "%1" inside the path or cause is left as it is.
DatabaseCopyFailedError::DatabaseCopyFailedError(QString copyPath, QString cause, int sqliteCode)
    : AppException(QStringLiteral("The copy of the database to keep before its upgrade could "
                                  "not be made at %1: %2")
                       .arg(QDir::toNativeSeparators(copyPath), cause)),
      copyPath_(std::move(copyPath)),
      cause_(std::move(cause)),
      sqliteCode_(sqliteCode) {}

QString DatabaseCopyFailedError::displayText() const {
    return QStringLiteral("Exception: ") + message();
}
