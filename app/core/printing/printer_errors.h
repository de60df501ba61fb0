#pragma once

#include <QStringList>
#include <optional>

#include "core/errors/app_exception.h"

// What went wrong with a printer, where the app itself knows: the notices say it in the
// user's language, while the message, in English, goes to the log.
enum class PrinterFault {
    notSetUp,
    notAnInstalledUsbPrinter,
    rejectedJob,
    refused,
    timedOut,
    unreachable,
    droppedConnection,
};

// A printer error that may name its fault.
class PrinterError : public AppException {
public:
    explicit PrinterError(QString message, std::optional<PrinterFault> fault = std::nullopt)
        : AppException(std::move(message)), fault_(fault) {}
    const std::optional<PrinterFault>& fault() const { return fault_; }

private:
    std::optional<PrinterFault> fault_;
};

// A printer that is not set up: shown as "Printer configuration error: " + message.
class PrinterConfigurationError : public PrinterError {
public:
    using PrinterError::PrinterError;
    QString displayText() const override;
};

// A printer that could not be reached or refused data: "Printer connection error: " + message.
class PrinterConnectionError : public PrinterError {
public:
    using PrinterError::PrinterError;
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

// The system's print or share service is not there at all.
class ServiceMissingError : public AppException {
public:
    using AppException::AppException;
    QString displayText() const override { return message(); }
};

// The print or share service answered with an error code and maybe a message.
class PlatformServiceError : public AppException {
public:
    PlatformServiceError(QString code, std::optional<QString> message);
    const QString& code() const { return code_; }
    const std::optional<QString>& platformMessage() const { return platformMessage_; }
    QString displayText() const override;

private:
    QString code_;
    std::optional<QString> platformMessage_;
};
