#pragma once

#include "core/errors/app_exception.h"

// Any failure reported by SQLite, with its extended result code and message.
class SqliteException : public AppException {
public:
    SqliteException(int code, QString sqliteMessage, QString context = {});
    int code() const { return code_; }
    // The primary result code (SQLITE_CONSTRAINT for every constraint failure, ...).
    int primaryCode() const { return code_ & 0xff; }
    const QString& sqliteMessage() const { return sqliteMessage_; }
    // "SqliteException(<code>): <message>", followed by the statement when one was given.
    QString displayText() const override;

private:
    int code_;
    QString sqliteMessage_;
};
