#pragma once

#include "core/errors/app_exception.h"

// A change set that may not be written (a required column missing, a NULL for a
// NOT NULL column). Raised before any statement reaches SQLite.
class InvalidDataException : public AppException {
public:
    using AppException::AppException;
    // "InvalidDataException: " + message.
    QString displayText() const override;
};
