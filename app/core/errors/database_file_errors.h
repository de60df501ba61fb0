#pragma once

#include "core/errors/app_exception.h"

// The shop's database file is damaged: SQLite found a damaged page or a file that is not a
// database, the background check found damage, or the file carries a schema version that no
// file of this app carries. Nothing more is written into it; the file stays as it is.
// "Bad state: The database file is damaged: <what was found> (<file>)". Another program's
// file in the shop's place is refused the same way, yet it is not damaged: "Bad state: The
// file is not this app's database: <what was found> (<file>)".
class DatabaseDamagedError : public AppException {
public:
    enum class Fault { damaged, anotherProgramsFile };
    DatabaseDamagedError(QString filePath, QString finding, Fault fault = Fault::damaged);
    const QString& filePath() const { return filePath_; }
    const QString& finding() const { return finding_; }
    bool anotherProgramsFile() const { return fault_ == Fault::anotherProgramsFile; }
    QString displayText() const override;

private:
    QString filePath_;
    QString finding_;
    Fault fault_;
};

// The copy of the database that must be kept before an upgrade could not be made, so the
// upgrade did not run and the file is as it was. cause() is what stopped the copy (a full disk,
// a folder that cannot be written), with SQLite's code when SQLite reported it, else 0.
class DatabaseCopyFailedError : public AppException {
public:
    DatabaseCopyFailedError(QString copyPath, QString cause, int sqliteCode);
    const QString& copyPath() const { return copyPath_; }
    const QString& cause() const { return cause_; }
    int sqliteCode() const { return sqliteCode_; }
    // SQLite said the disk is full (SQLITE_FULL).
    bool diskFull() const { return (sqliteCode_ & 0xff) == 13; }
    QString displayText() const override;

private:
    QString copyPath_;
    QString cause_;
    int sqliteCode_;
};
