#pragma once

#include <QString>

// One payment as the sale engine takes it: the method name as entered (the engine trims
// it) and the amount in major units.
struct PaymentSplitDraft {
    QString methodName;
    double amount = 0;

    bool operator==(const PaymentSplitDraft&) const = default;
};
