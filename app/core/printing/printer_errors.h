#pragma once

#include <QStringList>

#include "core/errors/app_exception.h"

// A printer that is not set up: shown as "Printer configuration error: " + message.
class PrinterConfigurationError : public AppException {
public:
    using AppException::AppException;
    QString displayText() const override;
};

// A printer that could not be reached or refused data: "Printer connection error: " + message.
class PrinterConnectionError : public AppException {
public:
    using AppException::AppException;
    QString displayText() const override;
};

// Every USB-serial attempt failed; the text lists each attempt's error.
class UsbPrintFailure : public AppException {
public:
    UsbPrintFailure(QString message, QStringList attemptErrors);
    const QStringList& attemptErrors() const { return attemptErrors_; }
    QString displayText() const override;

private:
    QStringList attemptErrors_;
};
