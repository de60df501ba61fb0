/*
 * Changes the register's cart by copying the current lines, editing the copy and publishing a new
 * CartState through setState. Lines are found by product id, and addProduct appends only when no
 * line has that id, which keeps one line per product. Stock limits are judged by the figures the
 * caller passes in; nothing here reads the database.
 */
#include "features/sales/domain/cart/pos_cart.h"

#include <algorithm>
#include <cmath>

const NotifierProvider<PosCart> posCartProvider(
    QStringLiteral("posCartProvider"), [] { return std::make_unique<PosCart>(); },
    /*autoDispose=*/true);

CartState PosCart::build(Ref&) { return CartState(); }

bool PosCart::addProduct(const ProductEntity& product, bool enforceStock) {
    if (!product.isAvailable) return false;
    const bool limited = enforceStock && isStockLimited(product);
    if (limited && product.stockQty < 1) return false;
    std::vector<CartLine> lines = state().lines();
    auto it = std::find_if(lines.begin(), lines.end(),
                           [&](const CartLine& line) { return line.productId == product.id; });
    if (it == lines.end()) {
        // Name and price are fixed by this first addition; adding the product again raises only
        // the quantity, even if its price has changed since.
        lines.push_back({product.id, product.name, product.price, 1});
    } else {
        // With 3 in stock, a line of 2 may still grow to 3, and the next addition is refused.
        if (limited && it->quantity >= product.stockQty) return false;
        *it = it->copyWith(it->quantity + 1);
    }
    publishLines(std::move(lines));
    return true;
}

bool PosCart::increment(const QString& productId, bool enforceStock, bool unlimited,
                        int64_t availableStock) {
    std::vector<CartLine> lines = state().lines();
    auto it = std::find_if(lines.begin(), lines.end(),
                           [&](const CartLine& line) { return line.productId == productId; });
    // A product that is not in the cart is refused, not added.
    if (it == lines.end()) return false;
    if (enforceStock && !unlimited && it->quantity >= availableStock) return false;
    *it = it->copyWith(it->quantity + 1);
    publishLines(std::move(lines));
    return true;
}

void PosCart::decrement(const QString& productId) {
    std::vector<CartLine> lines;
    for (const CartLine& line : state().lines()) {
        if (line.productId != productId) {
            // A line of quantity 1 matches neither branch and is left out, so no line with
            // quantity 0 remains.
            lines.push_back(line);
        } else if (line.quantity >= 2) {
            lines.push_back(line.copyWith(line.quantity - 1));
        }
    }
    publishLines(std::move(lines));
}

void PosCart::removeLine(const QString& productId) {
    std::vector<CartLine> lines;
    for (const CartLine& line : state().lines()) {
        if (line.productId != productId) lines.push_back(line);
    }
    publishLines(std::move(lines));
}

// Returns the published state because the amount kept may differ from the one passed: -5 becomes
// 0.
CartState PosCart::setDiscount(double amount) {
    // Not a number counts as nothing typed.
    const double clamped =
        std::isnan(amount) ? 0.0 : std::clamp(amount, 0.0, CartState::kMaxDiscountAmount);
    setState(state().copyWith(std::nullopt, clamped));
    return state();
}

CartState PosCart::clear() {
    // This also resets the discount, unlike taking away the last line through decrement or
    // removeLine.
    setState(CartState());
    return state();
}

// Leaves the discount argument out, so a change of lines keeps the typed discount.
void PosCart::publishLines(std::vector<CartLine> lines) {
    setState(state().copyWith(std::move(lines)));
}
