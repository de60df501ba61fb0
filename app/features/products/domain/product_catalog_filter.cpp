/*
 * Indexes a catalogue once so that each search is a plain scan. The constructor sorts the products
 * and then builds one set of lower-cased keys per product in that same order, so keys_[i] belongs
 * to (*products_)[i]. visible() depends on this pairing and answers with positions rather than
 * copies, leaving the shared product vector untouched.
 */
#include "features/products/domain/product_catalog_filter.h"

#include <QHash>
#include <algorithm>

namespace product_catalog {

std::optional<QString> effectiveSelection(const std::optional<QString>& selected,
                                          const std::vector<CategoryEntity>& categories) {
    if (!selected) return std::nullopt;
    for (const CategoryEntity& category : categories) {
        if (category.id == *selected) return selected;
    }
    return std::nullopt;
}

bool isOutOfStock(const ProductEntity& product) {
    return product.tracksStock && !product.isService && product.stockQty < 1;
}

namespace {
void sortByName(std::vector<ProductEntity>& products) {
    // Products with equal names keep the order they came in.
    std::stable_sort(
        products.begin(), products.end(),
        [](const ProductEntity& a, const ProductEntity& b) { return nameLess(a.name, b.name); });
}
}  // namespace

CatalogIndex::CatalogIndex(std::vector<ProductEntity> products,
                           const std::vector<CategoryEntity>& categories) {
    sortByName(products);
    QHash<QString, QString> categoryNames;
    for (const CategoryEntity& category : categories) {
        categoryNames.insert(category.id, category.name.toLower());
    }
    keys_.reserve(products.size());
    for (const ProductEntity& p : products) {
        Keys keys;
        keys.fields[0] = p.name.toLower();
        keys.fields[1] = p.description.value_or(QString()).toLower();
        keys.fields[2] = p.sku.value_or(QString()).toLower();
        keys.fields[3] = p.barcode.value_or(QString()).toLower();
        // value() gives an empty text for an id no category has, and an empty field cannot contain
        // a non-empty query.
        if (p.categoryId) keys.fields[4] = categoryNames.value(*p.categoryId);
        keys_.push_back(std::move(keys));
    }
    // Moved only after the key loop, which still reads the products.
    products_ = std::make_shared<const std::vector<ProductEntity>>(std::move(products));
}

std::vector<int> CatalogIndex::visible(const QString& searchText,
                                       const std::optional<QString>& effectiveCategoryId) const {
    const QString query = searchText.trimmed().toLower();
    const std::vector<ProductEntity>& all = *products_;
    std::vector<int> rows;
    rows.reserve(all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        // With a category chosen, a product without one never compares equal and is left out.
        if (effectiveCategoryId && all[i].categoryId != effectiveCategoryId) continue;
        if (!query.isEmpty()) {
            const Keys& keys = keys_[i];
            // Case-sensitive matching suffices because both the query and the fields are already
            // lower-cased.
            const bool hit = std::any_of(
                std::begin(keys.fields), std::end(keys.fields),
                [&](const QString& field) { return field.contains(query, Qt::CaseSensitive); });
            if (!hit) continue;
        }
        rows.push_back(int(i));
    }
    return rows;
}

}  // namespace product_catalog
