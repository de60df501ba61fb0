/*
 * Keeps the picked quantities of an order as id and quantity pairs, in the order of picking.
 * Changes and merges both end in set, which drops an entry at zero, so the stored quantities stay
 * positive. The stock cap applies only when blocking is on and the product is stock limited.
 */
#include "features/restaurant/presentation/order_items_selection.h"

#include <QHash>
#include <QSet>
#include <algorithm>

#include "features/sales/domain/cart/pos_cart.h"

bool OrderItemsSelection::isCapped(const ProductEntity& product) const {
    return block_ && isStockLimited(product);
}

int64_t OrderItemsSelection::quantityOf(const QString& productId) const {
    for (const auto& [id, quantity] : entries_) {
        if (id == productId) return quantity;
    }
    return 0;
}

bool OrderItemsSelection::canTakeOneMore(const ProductEntity& product) const {
    return !isCapped(product) || quantityOf(product.id) < product.stockQty;
}

OrderItemsSelection::Change OrderItemsSelection::change(const ProductEntity& product, int delta) {
    const int64_t next = quantityOf(product.id) + delta;
    // Taking 2 from a quantity of 1 changes nothing; it does not stop at zero.
    if (next < 0) return Change::unchanged;
    // With 3 in stock and 3 picked, one more gives 4 and is refused. Reductions skip this check,
    // so a quantity above the stock can still be lowered.
    if (delta > 0 && isCapped(product) && next > product.stockQty) return Change::refusedByStock;
    set(product.id, next);
    return Change::changed;
}

void OrderItemsSelection::merge(const std::map<QString, int64_t>& counts) {
    // Ids not picked before join the end in the map's key order.
    for (const auto& [id, count] : counts) set(id, quantityOf(id) + count);
}

int64_t OrderItemsSelection::units() const {
    int64_t total = 0;
    for (const auto& entry : entries_) total += entry.second;
    return total;
}

std::vector<CartLine> OrderItemsSelection::lines(const std::vector<ProductEntity>& products) const {
    QHash<QString, const ProductEntity*> byId;
    for (const ProductEntity& product : products) byId.insert(product.id, &product);
    std::vector<CartLine> out;
    for (const auto& [id, quantity] : entries_) {
        const ProductEntity* product = byId.value(id);
        // An entry whose product is not in the given list yields no line, though units still
        // counts it.
        if (!product || quantity <= 0) continue;
        out.push_back({product->id, product->name, product->price, quantity});
    }
    return out;
}

void OrderItemsSelection::set(const QString& productId, int64_t quantity) {
    auto found = std::find_if(entries_.begin(), entries_.end(),
                              [&](const auto& entry) { return entry.first == productId; });
    if (quantity <= 0) {
        // A product removed here and picked again later goes to the end.
        if (found != entries_.end()) entries_.erase(found);
        return;
    }
    if (found != entries_.end()) {
        found->second = quantity;
    } else {
        entries_.emplace_back(productId, quantity);
    }
}

int orderProductGridColumns(int gridWidth) {
    // Widths are tested from the widest down, so 900 gives 4 columns and 559 gives 2.
    if (gridWidth >= 1050) return 5;
    if (gridWidth >= 820) return 4;
    if (gridWidth >= 560) return 3;
    return 2;
}
