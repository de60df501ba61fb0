#pragma once

#include <QString>

#include "core/database/payment_split_draft.h"

// One payment line as entered at checkout or when a balance is paid.
struct SalePaymentSplitInput {
    QString methodName;
    double amount = 0;

    // Carried over unchanged; the engine trims the name.
    PaymentSplitDraft toDraft() const { return {methodName, amount}; }
};
