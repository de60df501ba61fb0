/*
 * Narrows the products offered in the register by search text and category. There are two ways to
 * do it: the free functions take a product list and lower-case its fields on each call, while
 * SearchIndex folds the fields once in its constructor and answers with positions in its own list.
 * Both pass the search text through normalizeQuery, so they treat spaces and case alike. The
 * functions that take a list do not test isAvailable themselves; that is the work of
 * availableProducts, whose result is meant to feed them.
 */
#include "features/sales/presentation/register/register_product_filter.h"

#include <algorithm>
#include <set>

namespace register_filter {

namespace {

// Only the field is folded here, so the query must already be lower case. A field without a value
// does not match.
bool containsLower(const std::optional<QString>& field, const QString& query) {
    return field && field->toLower().contains(query);
}

}  // namespace

QString normalizeQuery(const QString& text) { return text.trimmed().toLower(); }

// Expects a query that has been through normalizeQuery: "Tea" passed as typed would find nothing,
// as the fields are compared in lower case. An empty query matches every product.
bool matchesSearch(const ProductEntity& product, const QString& normalizedQuery) {
    if (normalizedQuery.isEmpty()) return true;
    return product.name.toLower().contains(normalizedQuery) ||
           containsLower(product.sku, normalizedQuery) ||
           containsLower(product.barcode, normalizedQuery) ||
           containsLower(product.description, normalizedQuery);
}

std::vector<ProductEntity> availableProducts(const std::vector<ProductEntity>& products) {
    std::vector<ProductEntity> out;
    out.reserve(products.size());
    std::copy_if(products.begin(), products.end(), std::back_inserter(out),
                 [](const ProductEntity& p) { return p.isAvailable; });
    return out;
}

// Collects the category ids that the products use, then keeps the categories found in that set, so
// one without products is left out.
std::vector<CategoryEntity> categoriesInUse(const std::vector<CategoryEntity>& categories,
                                            const std::vector<ProductEntity>& available) {
    std::set<QString> used;
    for (const ProductEntity& product : available) {
        if (product.categoryId) used.insert(*product.categoryId);
    }
    std::vector<CategoryEntity> out;
    for (const CategoryEntity& category : categories) {
        if (used.count(category.id)) out.push_back(category);
    }
    // The comparison is case-sensitive, so "Zest" comes before "apple". Categories of equal name
    // keep the order they came in.
    std::stable_sort(out.begin(), out.end(), [](const CategoryEntity& a, const CategoryEntity& b) {
        return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
    });
    return out;
}

// A selected category that is no longer shown falls back to none, which visibleProducts takes as
// no category filter.
std::optional<QString> effectiveCategory(const std::optional<QString>& selected,
                                         const std::vector<CategoryEntity>& shown) {
    if (!selected) return std::nullopt;
    for (const CategoryEntity& category : shown) {
        if (category.id == *selected) return selected;
    }
    return std::nullopt;
}

std::vector<ProductEntity> visibleProducts(const std::vector<ProductEntity>& available,
                                           const QString& searchText,
                                           const std::optional<QString>& categoryId) {
    const QString query = normalizeQuery(searchText);
    std::vector<ProductEntity> out;
    for (const ProductEntity& product : available) {
        // With a category set, a product that has no category compares unequal and is dropped too.
        if (categoryId && product.categoryId != categoryId) continue;
        if (matchesSearch(product, query)) out.push_back(product);
    }
    return out;
}

std::optional<ProductEntity> uniqueSearchMatch(const std::vector<ProductEntity>& visible,
                                               const QString& text) {
    const QString query = normalizeQuery(text);
    // A blank text would match all products, so it is turned away before the count.
    if (query.isEmpty()) return std::nullopt;
    const ProductEntity* found = nullptr;
    for (const ProductEntity& product : visible) {
        if (!matchesSearch(product, query)) continue;
        // A second match settles that the text is ambiguous, so the rest need not be looked at.
        if (found) return std::nullopt;
        found = &product;
    }
    return found ? std::optional<ProductEntity>(*found) : std::nullopt;
}

// Builds one entry in keys_ per product, in the same order, so that position i means the same
// product in both lists. Barcodes are trimmed but keep their case.
SearchIndex::SearchIndex(std::vector<ProductEntity> available)
    : products_(std::make_shared<const std::vector<ProductEntity>>(std::move(available))) {
    keys_.reserve(products_->size());
    barcodes_.reserve(qsizetype(products_->size()));
    for (size_t i = 0; i < products_->size(); ++i) {
        const ProductEntity& p = (*products_)[i];
        if (p.barcode) {
            const QString code = p.barcode->trimmed();
            if (!code.isEmpty()) {
                auto it = barcodes_.find(code);
                if (it == barcodes_.end()) {
                    barcodes_.insert(code, int(i));
                } else {
                    // The entry stays, marked as shared, instead of being removed. With one code
                    // on products 0, 4 and 7 it goes from 0 to -1 and stays -1; after a removal,
                    // product 7 would be taken for the only owner.
                    it.value() = -1;
                }
            }
        }
        keys_.push_back({p.name.toLower(), p.sku ? p.sku->toLower() : QString(),
                         p.barcode ? p.barcode->toLower() : QString(),
                         p.description ? p.description->toLower() : QString()});
    }
}

std::optional<ProductEntity> SearchIndex::uniqueBarcode(const QString& text) const {
    const QString code = text.trimmed();
    if (code.isEmpty()) return std::nullopt;
    // An unknown code gives the same -1 as a shared one, so one test covers both.
    const int at = barcodes_.value(code, -1);
    if (at < 0) return std::nullopt;
    return (*products_)[size_t(at)];
}

bool SearchIndex::matches(const Keys& keys, const QString& query) const {
    return keys.name.contains(query) || keys.sku.contains(query) || keys.barcode.contains(query) ||
           keys.description.contains(query);
}

// The numbers returned are positions in the index's product list, in ascending order, and mean
// nothing against another list.
std::vector<int> SearchIndex::visible(const QString& searchText,
                                      const std::optional<QString>& categoryId) const {
    const QString query = normalizeQuery(searchText);
    std::vector<int> out;
    out.reserve(products_->size());
    const std::vector<ProductEntity>& products = *products_;
    for (size_t i = 0; i < products.size(); ++i) {
        if (categoryId && products[i].categoryId != categoryId) continue;
        if (query.isEmpty() || matches(keys_[i], query)) out.push_back(int(i));
    }
    return out;
}

}  // namespace register_filter
