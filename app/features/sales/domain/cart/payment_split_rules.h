#pragma once

#include <vector>

#include "features/sales/domain/cart/checkout_payment.h"

// What the lines of a split payment must meet before they can be paid: together they make
// the amount due to the cent, there are at least two, and, when a balance is cleared, none is
// zero. One split editor shows the lines of the checkout and of the balance dialog by these.
class PaymentSplitRules {
public:
    static PaymentSplitRules forCheckout(double total) { return {total, false}; }
    static PaymentSplitRules forBalance(double balance) { return {balance, true}; }

    double due() const { return due_; }
    bool valid(const std::vector<CartPaymentSplit>& lines) const;
    // Signed: positive when the lines exceed what is due.
    double difference(const std::vector<CartPaymentSplit>& lines) const;

private:
    PaymentSplitRules(double due, bool everyLineAboveZero)
        : due_(due), everyLineAboveZero_(everyLineAboveZero) {}

    double due_;
    bool everyLineAboveZero_;
};
