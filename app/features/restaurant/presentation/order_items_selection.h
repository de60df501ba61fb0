#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "features/categories/domain/entities/category_entity.h"
#include "features/products/domain/entities/product_entity.h"
#include "features/sales/domain/entities/cart_line.h"

// What the add-items screen has picked for an open order: units per product, in the order
// products were first picked (one removed and picked again goes to the end). Nothing is
// stored until the submit.
class OrderItemsSelection {
public:
    enum class Change { changed, unchanged, refusedByStock };

    // With `blockSaleWhenOutOfStock`, a tracked product that is not a service may be picked
    // up to its stock.
    explicit OrderItemsSelection(bool blockSaleWhenOutOfStock = false)
        : block_(blockSaleWhenOutOfStock) {}

    bool isCapped(const ProductEntity& product) const;
    int64_t quantityOf(const QString& productId) const;
    bool canTakeOneMore(const ProductEntity& product) const;
    // +1 or -1. Below 0 changes nothing; past the cap is refused; at 0 the product leaves.
    Change change(const ProductEntity& product, int delta);
    // Adds scanned counts with no cap; the stock check at submit still applies.
    void merge(const std::map<QString, int64_t>& counts);
    int64_t units() const;
    bool isEmpty() const { return entries_.empty(); }
    const std::vector<std::pair<QString, int64_t>>& entries() const { return entries_; }
    // The lines in selection order; products no longer in `products` are left out.
    std::vector<CartLine> lines(const std::vector<ProductEntity>& products) const;

private:
    void set(const QString& productId, int64_t quantity);

    bool block_;
    std::vector<std::pair<QString, int64_t>> entries_;
};

// Grid columns by the grid's own width: 5 from 1050, 4 from 820, 3 from 560, else 2.
int orderProductGridColumns(int gridWidth);
