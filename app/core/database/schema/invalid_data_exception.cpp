/*
 * Puts the exception's name before its message for display.
 */
#include "core/database/schema/invalid_data_exception.h"

QString InvalidDataException::displayText() const {
    return QStringLiteral("InvalidDataException: ") + message();
}
