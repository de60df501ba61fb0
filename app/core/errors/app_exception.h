#pragma once

#include <QString>
#include <exception>
#include <string>

// The root of every error the app raises on purpose. Screens show displayText()
// inside their own localized notice.
class AppException : public std::exception {
public:
    explicit AppException(QString message);
    const QString& message() const { return message_; }
    virtual QString displayText() const = 0;
    const char* what() const noexcept override;

private:
    QString message_;
    mutable std::string what_;
};

// A plain error: "Exception: " + message.
class PlainException : public AppException {
public:
    using AppException::AppException;
    QString displayText() const override;
};

// A missing row or a row in the wrong state: "Bad state: " + message.
class StateError : public AppException {
public:
    using AppException::AppException;
    QString displayText() const override;
};

// Bad input from a caller: "Invalid argument(s): " + message.
class ArgumentError : public AppException {
public:
    using AppException::AppException;
    QString displayText() const override;
};

// The display text of any exception, whatever its type.
QString errorDisplayText(const std::exception& error);
QString errorDisplayText(std::exception_ptr error);
