/*
 * Gives the app's errors their text: each type here puts its own prefix before the stored message,
 * and the free functions find the text of an exception of unknown type.
 */
#include "core/errors/app_exception.h"

AppException::AppException(QString message) : message_(std::move(message)) {}

const char* AppException::what() const noexcept {
    // Built on first use, since a constructor cannot reach the subclass's displayText(); the
    // member keeps the returned pointer valid.
    if (what_.empty()) what_ = displayText().toStdString();
    return what_.c_str();
}

QString PlainException::displayText() const { return QStringLiteral("Exception: ") + message(); }

QString StateError::displayText() const { return QStringLiteral("Bad state: ") + message(); }

QString ArgumentError::displayText() const {
    return QStringLiteral("Invalid argument(s): ") + message();
}

QString errorDisplayText(const std::exception& error) {
    if (auto* app = dynamic_cast<const AppException*>(&error)) return app->displayText();
    return QString::fromUtf8(error.what());
}

QString errorDisplayText(std::exception_ptr error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorDisplayText(e);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
