#pragma once

#include <vector>

#include "features/sales/domain/entities/sale_entity.h"

// The totals of a list of payment lines, as the transactions list and its exports show them.
// A line counts as refunded when its sale has a refund time.
struct PaymentLineTotals {
    double netTotal = 0;
    double refundedTotal = 0;
    int refundedCount = 0;
    int lineCount = 0;
    double grandTotal() const { return netTotal + refundedTotal; }

    static PaymentLineTotals of(const std::vector<PaymentTransactionLineEntity>& lines);
};
