#pragma once

#include <QString>
#include <cstdint>

#include "core/errors/app_exception.h"

// A sale line asks for more of a stock-tracked product than is on record. Its own type,
// so the checkout can tell it from every other failure and show its text as it stands:
//   Insufficient stock for "Cola": available 1, requested 3
class InsufficientStockException : public AppException {
public:
    InsufficientStockException(QString productName, int64_t available, int64_t requested);

    const QString& productName() const { return productName_; }
    int64_t available() const { return available_; }
    int64_t requested() const { return requested_; }

    QString displayText() const override;

private:
    QString productName_;
    int64_t available_;
    int64_t requested_;
};
