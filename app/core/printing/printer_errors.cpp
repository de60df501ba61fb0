/*
 * Builds the text each printer error displays: a fixed English prefix before the message, the list
 * of failed attempts, or a service code with its text.
 */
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

// Without a platform message the base class gets the code as its message, while platformMessage_
// stays empty: code "busy" alone displays as "PlatformException(busy, )".
PlatformServiceError::PlatformServiceError(QString code, std::optional<QString> message)
    : AppException(message.value_or(code)),
      code_(std::move(code)),
      platformMessage_(std::move(message)) {}

QString PlatformServiceError::displayText() const {
    return QStringLiteral("PlatformException(") + code_ + QStringLiteral(", ") +
           platformMessage_.value_or(QString()) + QLatin1Char(')');
}
