#pragma once

#include "core/state/notifier_provider.h"
#include "features/products/domain/entities/product_entity.h"
#include "features/sales/domain/cart/cart_state.h"

// The notifier of the register's cart. Every operation is synchronous, builds a new state
// and publishes it; a refused addition returns false and leaves the state as it was.
class PosCart : public Notifier<CartState> {
public:
    CartState build(Ref& ref) override;

    bool addProduct(const ProductEntity& product, bool enforceStock);
    // `unlimited`: the product is not stock-limited, or it is missing from the current list.
    bool increment(const QString& productId, bool enforceStock, bool unlimited,
                   int64_t availableStock);
    void decrement(const QString& productId);
    void removeLine(const QString& productId);
    CartState setDiscount(double amount);
    CartState clear();

private:
    void publishLines(std::vector<CartLine> lines);
};

// Auto-disposing: the cart lives while the register (or its cart panel) watches it, so
// leaving the register throws the cart away.
extern const NotifierProvider<PosCart> posCartProvider;
