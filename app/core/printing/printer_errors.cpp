#include "core/printing/printer_errors.h"

QString PrinterConfigurationError::displayText() const {
    return QStringLiteral("Printer configuration error: ") + message();
}

QString PrinterConnectionError::displayText() const {
    return QStringLiteral("Printer connection error: ") + message();
}

UsbPrintFailure::UsbPrintFailure(QString message, QStringList attemptErrors)
    : AppException(std::move(message)), attemptErrors_(std::move(attemptErrors)) {}

QString UsbPrintFailure::displayText() const {
    return message() + QStringLiteral(". Attempts: ") + attemptErrors_.join(QStringLiteral(" | "));
}
