/*
 * Applies the checkout's split rules to one fixed amount due, with an extra test of each line when
 * the rules were made for a balance.
 */
#include "features/sales/domain/cart/payment_split_rules.h"

#include <algorithm>

bool PaymentSplitRules::valid(const std::vector<CartPaymentSplit>& lines) const {
    // The lambda negates "above zero" so that a NaN amount is refused too.
    if (everyLineAboveZero_ &&
        std::any_of(lines.begin(), lines.end(),
                    [](const CartPaymentSplit& l) { return !(l.amount > 0); }))
        return false;
    return checkout::splitValid(lines, due_);
}

double PaymentSplitRules::difference(const std::vector<CartPaymentSplit>& lines) const {
    return checkout::splitDifference(lines, due_);
}
