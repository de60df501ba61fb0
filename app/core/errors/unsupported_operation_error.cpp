/*
 * Prefixes the stored message to form the error's display text.
 */
#include "core/errors/unsupported_operation_error.h"

QString UnsupportedOperationError::displayText() const {
    return QStringLiteral("Unsupported operation: ") + message();
}
