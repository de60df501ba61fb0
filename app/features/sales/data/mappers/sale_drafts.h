/*
 * Converts cart lines and payment inputs into the drafts that the sale engine stores, one draft
 * per input and in the same order; an empty list gives an empty list.
 */
#pragma once

#include <vector>

#include "core/database/payment_split_draft.h"
#include "core/database/sale_line_draft.h"
#include "features/sales/domain/entities/cart_line.h"
#include "features/sales/domain/entities/sale_payment_split_input.h"

// The register's cart lines and payment lines as the sale engine takes them.
inline std::vector<SaleLineDraft> toDrafts(const std::vector<CartLine>& lines) {
    // Only the product, quantity and unit price go over; anything else on the line stays behind.
    std::vector<SaleLineDraft> drafts;
    drafts.reserve(lines.size());
    for (const CartLine& line : lines)
        drafts.push_back({line.productId, line.quantity, line.unitPrice});
    return drafts;
}

inline std::vector<PaymentSplitDraft> toDrafts(const std::vector<SalePaymentSplitInput>& payments) {
    std::vector<PaymentSplitDraft> drafts;
    drafts.reserve(payments.size());
    for (const SalePaymentSplitInput& payment : payments) drafts.push_back(payment.toDraft());
    return drafts;
}
