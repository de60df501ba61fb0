/*
 * Works out the cart's money as a chain: subtotal, less discount, plus service charge on the net,
 * plus tax on net and service charge together. Nothing is cached, so each call reflects the
 * business settings it is given. Every percentage is rounded to whole minor units before the next
 * step uses it.
 */
#include "features/sales/domain/cart/cart_state.h"

#include <algorithm>

#include "core/utils/money_minor_units.h"

namespace {

// Bounds that cannot cross: an upper bound below the lower one collapses onto it.
int64_t clampOrdered(int64_t value, int64_t low, int64_t high) {
    // std::clamp is undefined when the upper bound is below the lower one, hence the std::max.
    return std::clamp(value, low, std::max(low, high));
}

}  // namespace

// An absent argument keeps the current value, so emptying the cart takes an empty vector, not
// nullopt.
CartState CartState::copyWith(std::optional<std::vector<CartLine>> lines,
                              std::optional<double> discountAmount) const {
    return CartState(lines ? std::move(*lines) : lines_,
                     discountAmount ? *discountAmount : discountAmount_);
}

int64_t CartState::itemCount() const {
    int64_t count = 0;
    for (const CartLine& line : lines_) count += line.quantity;
    return count;
}

int64_t CartState::subtotalMinor() const {
    int64_t sum = 0;
    for (const CartLine& line : lines_) sum += line.lineTotalMinor();
    return sum;
}

// The business's mode picks the source of the discount, and the typed amount counts only when the
// mode is neither fixed nor percent. The result cannot exceed the subtotal: a fixed 50.00 on a
// subtotal of 30.00 gives 3000 minor units.
int64_t CartState::effectiveDiscountMinor(const BusinessEntity& business) const {
    if (!business.discountEnabled) return 0;
    const int64_t subtotal = subtotalMinor();
    int64_t discount = 0;
    if (business.discountMode == DiscountMode::fixed) {
        discount = toMinorUnits(business.discountValue);
    } else if (business.discountMode == DiscountMode::percent) {
        discount = percentOfMinorUnits(subtotal, std::clamp(business.discountValue, 0.0, 100.0));
    } else {
        discount = toMinorUnits(discountAmount_);
    }
    // A negative subtotal (never from the catalogue) gives no discount rather than a
    // negative one.
    return clampOrdered(discount, 0, subtotal);
}

int64_t CartState::netAfterDiscountMinor(const BusinessEntity& business) const {
    // A net above kMaxNetMinor is cut to it before service charge and tax are worked out.
    return std::clamp(subtotalMinor() - effectiveDiscountMinor(business), int64_t(0), kMaxNetMinor);
}

int64_t CartState::serviceChargeMinor(const BusinessEntity& business) const {
    return percentOfMinorUnits(netAfterDiscountMinor(business), business.serviceChargePercent);
}

int64_t CartState::taxMinor(const BusinessEntity& business) const {
    return percentOfMinorUnits(netAfterDiscountMinor(business) + serviceChargeMinor(business),
                               business.taxPercent);
}

// Repeats the formulas of serviceChargeMinor and taxMinor so that the net is worked out once; a
// change there must be made here too, or the total stops matching its parts. A net of 9000 with
// 10% service and 5% tax gives 9000 + 900 + 495 = 10395.
int64_t CartState::finalTotalMinor(const BusinessEntity& business) const {
    const int64_t net = netAfterDiscountMinor(business);
    const int64_t service = percentOfMinorUnits(net, business.serviceChargePercent);
    const int64_t tax = percentOfMinorUnits(net + service, business.taxPercent);
    return net + service + tax;
}
