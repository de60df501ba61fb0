#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/utils/money_minor_units.h"
#include "features/business/domain/entities/business_entity.h"
#include "features/sales/domain/entities/cart_line.h"

// The register's working order: its lines in the order their products were first added
// (one line per product) and the discount the cashier typed in. Immutable: every change
// makes a new state. All totals are worked out in integer minor units for the business the
// caller passes; the major-unit getters only divide by 100 at the end.
class CartState {
public:
    static constexpr double kMaxDiscountAmount = 1'000'000'000'000.0;
    static constexpr int64_t kMaxNetMinor = 100'000'000'000'000LL;

    CartState() = default;
    CartState(std::vector<CartLine> lines, double discountAmount)
        : lines_(std::move(lines)), discountAmount_(discountAmount) {}

    const std::vector<CartLine>& lines() const { return lines_; }
    // Counts only in discount mode "seller"; kept within 0 .. kMaxDiscountAmount by PosCart.
    double discountAmount() const { return discountAmount_; }

    CartState copyWith(std::optional<std::vector<CartLine>> lines = std::nullopt,
                       std::optional<double> discountAmount = std::nullopt) const;

    bool isEmpty() const { return lines_.empty(); }
    // The sum of the lines' quantities.
    int64_t itemCount() const;

    int64_t subtotalMinor() const;
    double subtotal() const { return fromMinorUnits(subtotalMinor()); }
    int64_t effectiveDiscountMinor(const BusinessEntity& business) const;
    double effectiveDiscount(const BusinessEntity& business) const {
        return fromMinorUnits(effectiveDiscountMinor(business));
    }
    int64_t netAfterDiscountMinor(const BusinessEntity& business) const;
    int64_t serviceChargeMinor(const BusinessEntity& business) const;
    double computedServiceCharge(const BusinessEntity& business) const {
        return fromMinorUnits(serviceChargeMinor(business));
    }
    int64_t taxMinor(const BusinessEntity& business) const;
    double computedTax(const BusinessEntity& business) const {
        return fromMinorUnits(taxMinor(business));
    }
    int64_t finalTotalMinor(const BusinessEntity& business) const;
    double finalTotal(const BusinessEntity& business) const {
        return fromMinorUnits(finalTotalMinor(business));
    }

private:
    std::vector<CartLine> lines_;
    double discountAmount_ = 0;
};
