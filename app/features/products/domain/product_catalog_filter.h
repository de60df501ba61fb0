#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "features/categories/domain/category_order.h"
#include "features/categories/domain/entities/category_entity.h"
#include "features/products/domain/entities/product_entity.h"

// How the catalogue screen narrows and orders its products.
namespace product_catalog {

// Plain code-unit order of names, and the categories sorted by it: the categories' own.
using category_order::nameLess;
using category_order::sortedByName;

// `selected` when some category has that id, else none ("All").
std::optional<QString> effectiveSelection(const std::optional<QString>& selected,
                                          const std::vector<CategoryEntity>& categories);

// Tracked, not a service and below 1.
bool isOutOfStock(const ProductEntity& product);

// The products sorted by name once, with their search fields lower-cased once (the
// category name included), so a keystroke only compares texts. Made again when the
// products or the categories change.
class CatalogIndex {
public:
    CatalogIndex() = default;
    CatalogIndex(std::vector<ProductEntity> products,
                 const std::vector<CategoryEntity>& categories);

    // In name order.
    const std::vector<ProductEntity>& products() const { return *products_; }
    std::shared_ptr<const std::vector<ProductEntity>> shared() const { return products_; }

    // Positions in products() of those passing: the category (none: all) and the search
    // text, trimmed and lower-cased, contained in the name, description, SKU, barcode or
    // category name. In name order.
    std::vector<int> visible(const QString& searchText,
                             const std::optional<QString>& effectiveCategoryId) const;

private:
    std::shared_ptr<const std::vector<ProductEntity>> products_ =
        std::make_shared<const std::vector<ProductEntity>>();
    // Name, description, SKU, barcode and category name, lower-cased; kept apart so a
    // query never matches across two fields.
    struct Keys {
        QString fields[5];
    };
    std::vector<Keys> keys_;
};

}  // namespace product_catalog
