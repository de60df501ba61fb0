#pragma once

#include "core/errors/app_exception.h"

// An operation that cannot be carried out for the value given (a non-finite amount
// turned into whole minor units, ...): "Unsupported operation: " + message.
class UnsupportedOperationError : public AppException {
public:
    using AppException::AppException;
    QString displayText() const override;
};
