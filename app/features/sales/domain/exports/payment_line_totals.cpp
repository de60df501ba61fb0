/*
 * Sums payment lines in one pass, each into either the net or the refunded side, so grandTotal()
 * can add the two without counting twice.
 */
#include "features/sales/domain/exports/payment_line_totals.h"

PaymentLineTotals PaymentLineTotals::of(const std::vector<PaymentTransactionLineEntity>& lines) {
    PaymentLineTotals t;
    for (const PaymentTransactionLineEntity& line : lines) {
        if (line.refundedAt) {
            t.refundedTotal += line.amount;
            ++t.refundedCount;
        } else {
            t.netTotal += line.amount;
        }
    }
    t.lineCount = int(lines.size());
    return t;
}
