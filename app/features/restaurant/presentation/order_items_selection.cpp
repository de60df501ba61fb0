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
    if (next < 0) return Change::unchanged;
    if (delta > 0 && isCapped(product) && next > product.stockQty) return Change::refusedByStock;
    set(product.id, next);
    return Change::changed;
}

void OrderItemsSelection::merge(const std::map<QString, int64_t>& counts) {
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
        if (!product || quantity <= 0) continue;
        out.push_back({product->id, product->name, product->price, quantity});
    }
    return out;
}

void OrderItemsSelection::set(const QString& productId, int64_t quantity) {
    auto found = std::find_if(entries_.begin(), entries_.end(),
                              [&](const auto& entry) { return entry.first == productId; });
    if (quantity <= 0) {
        if (found != entries_.end()) entries_.erase(found);
        return;
    }
    if (found != entries_.end()) {
        found->second = quantity;
    } else {
        entries_.emplace_back(productId, quantity);
    }
}

std::vector<ProductEntity> availableOrderProducts(const std::vector<ProductEntity>& products) {
    std::vector<ProductEntity> out;
    for (const ProductEntity& product : products) {
        if (product.isAvailable) out.push_back(product);
    }
    return out;
}

std::vector<CategoryEntity> listedOrderCategories(const std::vector<CategoryEntity>& categories,
                                                  const std::vector<ProductEntity>& available) {
    QSet<QString> used;
    for (const ProductEntity& product : available) {
        if (product.categoryId) used.insert(*product.categoryId);
    }
    std::vector<CategoryEntity> out;
    for (const CategoryEntity& category : categories) {
        if (used.contains(category.id)) out.push_back(category);
    }
    std::stable_sort(out.begin(), out.end(), [](const CategoryEntity& a, const CategoryEntity& b) {
        return a.name < b.name;
    });
    return out;
}

std::vector<ProductEntity> filterOrderProducts(const std::vector<ProductEntity>& available,
                                               const QString& query,
                                               const std::optional<QString>& categoryId) {
    const QString q = query.trimmed().toLower();
    std::vector<ProductEntity> out;
    for (const ProductEntity& product : available) {
        if (!q.isEmpty() && !product.name.toLower().contains(q) &&
            !(product.sku && product.sku->toLower().contains(q))) {
            continue;
        }
        if (categoryId && product.categoryId != categoryId) continue;
        out.push_back(product);
    }
    return out;
}

std::optional<ProductEntity> productWithBarcode(const std::vector<ProductEntity>& available,
                                                const QString& text) {
    const QString code = text.trimmed();
    if (code.isEmpty()) return std::nullopt;
    std::optional<ProductEntity> match;
    for (const ProductEntity& product : available) {
        if (!product.barcode || product.barcode->trimmed() != code) continue;
        if (match) return std::nullopt;
        match = product;
    }
    return match;
}

int orderProductGridColumns(int gridWidth) {
    if (gridWidth >= 1050) return 5;
    if (gridWidth >= 820) return 4;
    if (gridWidth >= 560) return 3;
    return 2;
}
