/*
 * Narrows products by search text, category and barcode, and keeps the index that makes this
 * quick. SearchIndex holds its products and a SearchText in which position i describes product i,
 * so hits, barcodes and reported changes are plain positions into one vector. While the index has
 * no text, its questions fall back to the products' own fields. takeChanged compares a new list
 * with the held products first and stores values only once it knows the text still fits; after a
 * refusal the index has to be built again.
 */
#include "features/products/domain/catalogue_search.h"

#include <algorithm>

namespace catalogue_search {

namespace {

bool containsLower(const std::optional<QString>& field, const QString& query) {
    return field && field->toLower().contains(query);
}

}  // namespace

QString normalizeQuery(const QString& text) { return text.trimmed().toLower(); }

bool matchesSearch(const ProductEntity& product, const QString& normalizedQuery,
                   SearchFields fields) {
    if (normalizedQuery.isEmpty()) return true;
    return ((fields & inName) && product.name.toLower().contains(normalizedQuery)) ||
           ((fields & inSku) && containsLower(product.sku, normalizedQuery)) ||
           ((fields & inBarcode) && containsLower(product.barcode, normalizedQuery)) ||
           ((fields & inDescription) && containsLower(product.description, normalizedQuery));
}

std::vector<CategoryEntity> categoriesInUse(const std::vector<CategoryEntity>& categories,
                                            const std::vector<ProductEntity>& available) {
    QSet<QString> used;
    for (const ProductEntity& product : available) {
        if (product.categoryId) used.insert(*product.categoryId);
    }
    return categoriesInUse(categories, used);
}

std::vector<CategoryEntity> categoriesInUse(const std::vector<CategoryEntity>& categories,
                                            const QSet<QString>& usedIds) {
    std::vector<CategoryEntity> out;
    for (const CategoryEntity& category : categories) {
        if (usedIds.contains(category.id)) out.push_back(category);
    }
    // Compares code units, so "Zinc" comes before "apple"; categories with equal names keep their
    // incoming order.
    std::stable_sort(out.begin(), out.end(), [](const CategoryEntity& a, const CategoryEntity& b) {
        return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
    });
    return out;
}

std::optional<QString> effectiveCategory(const std::optional<QString>& selected,
                                         const std::vector<CategoryEntity>& shown) {
    if (!selected) return std::nullopt;
    for (const CategoryEntity& category : shown) {
        if (category.id == *selected) return selected;
    }
    return std::nullopt;
}

namespace {

// A character no typed text holds; a query that holds it anyway is matched field by field.
constexpr QChar kSeparator(0xFFFF);

// What the text, the barcode map and the category filter depend on. The text holds neither
// categoryId nor isAvailable, but the first decides what visible() returns and the second whether
// a product has a row at all.
bool sameSearchFields(const ProductEntity& a, const ProductEntity& b) {
    return a.id == b.id && a.name == b.name && a.sku == b.sku && a.barcode == b.barcode &&
           a.description == b.description && a.categoryId == b.categoryId &&
           a.isAvailable == b.isAvailable;
}

// A field added to ProductEntity has to be compared here as well, or a change of it alone goes
// unreported by takeChanged.
bool sameProduct(const ProductEntity& a, const ProductEntity& b) {
    return sameSearchFields(a, b) && a.businessId == b.businessId && a.price == b.price &&
           a.costPrice == b.costPrice && a.stockQty == b.stockQty && a.image == b.image &&
           a.isService == b.isService && a.tracksStock == b.tracksStock &&
           a.createdAt == b.createdAt && a.updatedAt == b.updatedAt;
}

}  // namespace

template <class Products>
std::shared_ptr<const SearchText> SearchIndex::textOf(const Products& products, bool onlyAvailable,
                                                      SearchFields fields) {
    auto made = std::make_shared<SearchText>();
    QString& text = made->text;
    made->barcodes.reserve(qsizetype(products.size()));
    made->starts.reserve(products.size() + 1);
    // Counts the products kept, not those read, so it matches the position in an index that leaves
    // out the unavailable ones.
    int at = 0;
    for (const ProductEntity& p : products) {
        if (onlyAvailable && !p.isAvailable) continue;
        if (p.barcode) {
            const QString code = p.barcode->trimmed();
            if (!code.isEmpty()) {
                auto it = made->barcodes.find(code);
                if (it == made->barcodes.end()) {
                    made->barcodes.insert(code, at);
                } else {
                    // A second product with the code turns the entry to -1, and a third finds it
                    // and leaves it there, so a shared barcode never resolves to one product.
                    it.value() = -1;
                }
            }
        }
        // An unset or unrequested field still leaves its separator, so no product is empty and
        // starts strictly grows. A name "Tea" and SKU "T1" alone give "tea", "t1" and four
        // separators: 3 + 2 + 4 = 9 characters, so starts becomes 0, 9.
        for (const QString* field :
             {(fields & inName) ? &p.name : nullptr, (fields & inSku) && p.sku ? &*p.sku : nullptr,
              (fields & inBarcode) && p.barcode ? &*p.barcode : nullptr,
              (fields & inDescription) && p.description ? &*p.description : nullptr}) {
            if (field) text += field->toLower();
            text += kSeparator;
        }
        made->starts.push_back(text.size());
        ++at;
    }
    return made;
}

void SearchText::sortBarcodes() const {
    std::call_once(sortOnce_, [this] {
        sortedCodes_.reserve(size_t(barcodes.size()));
        for (auto it = barcodes.keyBegin(); it != barcodes.keyEnd(); ++it)
            sortedCodes_.push_back(*it);
        std::sort(sortedCodes_.begin(), sortedCodes_.end());
        // Set last: the release store pairs with the acquire load in sortedBarcodes(), so a thread
        // that sees true also sees the filled and sorted vector, which nothing changes afterwards.
        sorted_.store(true, std::memory_order_release);
    });
}

SearchIndex::SearchIndex(std::vector<ProductEntity> available, SearchFields fields)
    : products_(std::make_shared<std::vector<ProductEntity>>(std::move(available))),
      fields_(fields) {
    text_ = textOf(*products_, false, fields_);
}

// Skips unavailable products just as the NoText constructor does, which is what makes the text's
// positions agree with an index over the same list.
std::shared_ptr<const SearchText> SearchIndex::makeText(const ProductList& products,
                                                        SearchFields fields) {
    return textOf(products, true, fields);
}

// A null text is ignored. The check compares only the number of products, so the text must come
// from the same list and the same fields as the index.
void SearchIndex::adoptText(std::shared_ptr<const SearchText> text) {
    if (text && text->starts.size() == products_->size() + 1) text_ = std::move(text);
}

std::optional<ProductEntity> SearchIndex::uniqueBarcode(const QString& text) const {
    const QString code = text.trimmed();
    if (code.isEmpty()) return std::nullopt;
    int at = -1;
    if (text_) {
        // -1 stands both for an unknown code and for one several products share; either gives
        // none.
        at = text_->barcodes.value(code, -1);
    } else {
        for (size_t i = 0; i < products_->size(); ++i) {
            const std::optional<QString>& barcode = (*products_)[i].barcode;
            if (!barcode || barcode->trimmed() != code) continue;
            if (at >= 0) return std::nullopt;
            at = int(i);
        }
    }
    if (at < 0) return std::nullopt;
    return (*products_)[size_t(at)];
}

bool SearchIndex::barcodeContinues(const QString& text) const {
    const QString code = text.trimmed();
    if (code.isEmpty()) return false;
    if (text_) {
        if (const std::vector<QString>* codes = text_->sortedBarcodes()) {
            // Past the text itself, the first longer code that begins with it, if any, is next.
            auto it = std::upper_bound(codes->begin(), codes->end(), code);
            // upper_bound steps past an equal code. With codes 12, 123 and 13, the text 12 lands
            // on 123, which continues it; the text 123 lands on 13, which does not.
            return it != codes->end() && it->startsWith(code);
        }
        // Not sorted yet: every code once, still far less than a frame.
        for (auto it = text_->barcodes.keyBegin(); it != text_->barcodes.keyEnd(); ++it) {
            if (it->size() > code.size() && it->startsWith(code)) return true;
        }
        return false;
    }
    return std::any_of(products_->begin(), products_->end(), [&](const ProductEntity& p) {
        if (!p.barcode) return false;
        const QString other = p.barcode->trimmed();
        return other.size() > code.size() && other.startsWith(code);
    });
}

std::vector<int> SearchIndex::visible(const QString& searchText,
                                      const std::optional<QString>& categoryId) const {
    const QString query = normalizeQuery(searchText);
    const std::vector<ProductEntity>& products = *products_;
    const auto inCategory = [&](size_t i) {
        return !categoryId || products[i].categoryId == categoryId;
    };
    std::vector<int> out;
    // The scan below needs at least one character for query.front(), and a query holding the
    // separator could match across two fields or two products. These cases, and an index without a
    // text, test the products one by one; an empty query then leaves only the category to decide.
    if (!text_ || query.isEmpty() || query.contains(kSeparator)) {
        out.reserve(products.size());
        for (size_t i = 0; i < products.size(); ++i) {
            if (inCategory(i) && matchesSearch(products[i], query, fields_)) out.push_back(int(i));
        }
        return out;
    }
    // One scan of the text: the first character found by the library's vector search, the
    // rest compared in place; after a hit the rest of that product is skipped. Hits only move
    // forward, so the product a hit falls in is found by stepping on from the last one.
    const QStringView text(text_->text);
    const QChar first = query.front();
    const QStringView rest = QStringView(query).mid(1);
    const qsizetype* starts = text_->starts.data();
    size_t i = 0;
    qsizetype from = 0;
    while ((from = text.indexOf(first, from)) >= 0) {
        if (!text.sliced(from + 1).startsWith(rest)) {
            // Moves one character only, since a match may start inside a failed one: "aab" in
            // "aaab" fails at 0 and is found at 1.
            ++from;
            continue;
        }
        while (starts[i + 1] <= from) ++i;
        // The step above needs no bound, as the last start is the text's length, beyond any hit.
        // With starts 0, 9, 20 a hit at 12 moves i to 1 and the search resumes at 20, so a product
        // is listed at most once and positions rise.
        if (inCategory(i)) out.push_back(int(i));
        from = starts[i + 1];
    }
    return out;
}

SearchIndex::SearchIndex(const ProductList& products, SearchFields fields)
    : SearchIndex(products, fields, NoText{}) {
    text_ = textOf(products, true, fields_);
}

SearchIndex SearchIndex::withoutText(const ProductList& products, SearchFields fields) {
    return SearchIndex(products, fields, NoText{});
}

// Sets text_ to null over its default, an empty text, which would answer that nothing matches
// instead of sending questions to the fields.
SearchIndex::SearchIndex(const ProductList& products, SearchFields fields, NoText)
    : text_(nullptr), fields_(fields) {
    std::vector<ProductEntity>& available = *products_;
    available.reserve(products.size());
    fromList_.reserve(products.size());
    int at = 0;
    for (const ProductEntity& p : products) {
        if (p.isAvailable) {
            available.push_back(p);
            // A list of A, B and C with B unavailable gives products A and C and fromList_ 0, -1,
            // 1.
            fromList_.push_back(at++);
        } else {
            fromList_.push_back(-1);
        }
    }
}

std::optional<std::vector<int>> SearchIndex::takeChanged(
    const ProductList& products, const std::vector<size_t>& changedPositions) {
    if (fromList_.empty() && !products.empty()) return takeChanged(products);
    std::vector<ProductEntity>& known = *products_;
    std::vector<int> positions;
    positions.reserve(changedPositions.size());
    for (size_t listAt : changedPositions) {
        // A product added to the list or put on sale changes what the search sees.
        if (listAt >= fromList_.size()) return std::nullopt;
        const ProductEntity& product = products[listAt];
        const int at = fromList_[listAt];
        // A product that was and stays off sale has no row here, so its change needs nothing; one
        // put on sale would need a new row.
        if (at < 0) {
            if (product.isAvailable) return std::nullopt;
            continue;
        }
        if (!sameSearchFields(known[size_t(at)], product)) return std::nullopt;
        if (!sameProduct(known[size_t(at)], product)) positions.push_back(at);
    }
    // Taken only once every change is known to keep the rows, so a refusal changes nothing.
    for (size_t listAt : changedPositions) {
        const int at = fromList_[listAt];
        if (at >= 0) known[size_t(at)] = products[listAt];
    }
    return positions;
}

std::optional<std::vector<int>> SearchIndex::takeChanged(const ProductList& products) {
    std::vector<ProductEntity>& known = *products_;
    std::vector<std::pair<size_t, const ProductEntity*>> changed;
    size_t at = 0;
    for (const ProductEntity& product : products) {
        if (!product.isAvailable) continue;
        // `at` walks the held products while the loop passes over unavailable ones; an extra
        // product, a swap or a changed searched field refuses before anything is written.
        if (at >= known.size() || !sameSearchFields(known[at], product)) return std::nullopt;
        if (!sameProduct(known[at], product)) changed.emplace_back(at, &product);
        ++at;
    }
    if (at != known.size()) return std::nullopt;
    // Products not on sale may stand elsewhere in the new list.
    fromList_.clear();
    fromList_.reserve(products.size());
    int listed = 0;
    // Also gives a map to an index built from a plain vector, so later calls with positions can
    // use it.
    for (const ProductEntity& p : products) fromList_.push_back(p.isAvailable ? listed++ : -1);
    std::vector<int> positions;
    positions.reserve(changed.size());
    for (const auto& [position, product] : changed) {
        known[position] = *product;
        positions.push_back(int(position));
    }
    return positions;
}

}  // namespace catalogue_search
