#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "features/categories/domain/entities/category_entity.h"
#include "features/products/domain/entities/product_entity.h"
#include "features/products/domain/entities/product_list.h"

// How a sales screen narrows its products: search text, category chips and barcodes.
namespace catalogue_search {

// The fields a search looks in; the register reads all four, adding items to an order the
// name and the SKU alone.
enum SearchField : unsigned { inName = 1, inSku = 2, inBarcode = 4, inDescription = 8 };
using SearchFields = unsigned;
constexpr SearchFields kAllFields = inName | inSku | inBarcode | inDescription;

// Trimmed and lower-cased, as the matching wants it.
QString normalizeQuery(const QString& text);

// `query` already normalized; empty matches everything. One of `fields` (name, SKU, barcode
// or description) contains it, compared in lower case.
bool matchesSearch(const ProductEntity& product, const QString& normalizedQuery,
                   SearchFields fields = kAllFields);

// The categories at least one of `available` refers to, sorted by name (plain comparison).
std::vector<CategoryEntity> categoriesInUse(const std::vector<CategoryEntity>& categories,
                                            const std::vector<ProductEntity>& available);
// The same from the ids the products refer to.
std::vector<CategoryEntity> categoriesInUse(const std::vector<CategoryEntity>& categories,
                                            const QSet<QString>& usedIds);

// The selection in effect: `selected` when it is one of `shown`, else none ("All").
std::optional<QString> effectiveCategory(const std::optional<QString>& selected,
                                         const std::vector<CategoryEntity>& shown);

// The searched fields of an index's products (name, SKU, barcode and description),
// lower-cased once into one text, and their barcodes. Made apart from the index, on any
// thread, since over a large catalogue it costs more than the rest of opening the register.
struct SearchText {
    // The fields, a separator between fields and after each product; starts holds where each
    // product begins, and the end.
    QString text;
    std::vector<qsizetype> starts{0};
    // Trimmed barcode -> position, or -1 when several products share it.
    QHash<QString, int> barcodes;

    // The trimmed barcodes in code-unit order, each once: the codes that begin with a text
    // follow that text's own place in it. Sorting a large catalogue's codes costs more than a
    // keystroke's scan, so they are sorted apart, once the index is in use (sortBarcodes, on
    // any thread, once however often asked); until then a question reads every code.
    void sortBarcodes() const;
    // The sorted codes, or none while they are not sorted yet.
    const std::vector<QString>* sortedBarcodes() const {
        return sorted_.load(std::memory_order_acquire) ? &sortedCodes_ : nullptr;
    }

private:
    mutable std::once_flag sortOnce_;
    mutable std::vector<QString> sortedCodes_;
    mutable std::atomic<bool> sorted_{false};
};

// The available products with their searched fields lower-cased once into one text, so a
// keystroke is one scan of that text however many products there are. Made again when the
// product list changes in a way search sees; a change of stock only takes the new list.
// Until an index made without its text is given one, it answers the same by reading each
// product's fields, only slower.
class SearchIndex {
public:
    SearchIndex() = default;
    explicit SearchIndex(std::vector<ProductEntity> available, SearchFields fields = kAllFields);
    // Over the available products of `products`, knowing where each stands in that list.
    explicit SearchIndex(const ProductList& products, SearchFields fields = kAllFields);
    // The same without its text, which makeText makes for it (elsewhere) and adoptText gives it.
    static SearchIndex withoutText(const ProductList& products, SearchFields fields = kAllFields);
    // The text of the index over `products`; reads nothing but `products`, so it may run on
    // another thread while the list is shared.
    static std::shared_ptr<const SearchText> makeText(const ProductList& products,
                                                      SearchFields fields = kAllFields);
    void adoptText(std::shared_ptr<const SearchText> text);
    bool hasText() const { return text_ != nullptr; }
    // The text, shared: what sorts its barcodes apart holds it (none without a text).
    std::shared_ptr<const SearchText> text() const { return text_; }

    const std::vector<ProductEntity>& products() const { return *products_; }
    // Shared with views that show rows of it.
    std::shared_ptr<const std::vector<ProductEntity>> shared() const { return products_; }
    // The one product whose trimmed barcode equals the trimmed text exactly (case-sensitive),
    // or none: no such product, several, or an empty text.
    std::optional<ProductEntity> uniqueBarcode(const QString& text) const;
    // Whether some product's trimmed barcode is longer than the trimmed text and begins with it.
    bool barcodeContinues(const QString& text) const;
    // Positions in products() of the visible products, in list order.
    std::vector<int> visible(const QString& searchText,
                             const std::optional<QString>& categoryId) const;
    // When the available products of `products` are the same products in the same order and
    // none of them changed in what the search or the category chips read, takes the new
    // values of those that changed (their stock, price, image...) in place and returns their
    // positions. Otherwise none, and the index stays as it was. Nothing is copied but the
    // changed products, so a sale costs the same whatever the size of the catalogue.
    std::optional<std::vector<int>> takeChanged(const ProductList& products);
    // The same, when `products` is known to differ from the list this index was made or last
    // updated from only at `changedPositions` (positions in `products`): only those are read.
    std::optional<std::vector<int>> takeChanged(const ProductList& products,
                                                const std::vector<size_t>& changedPositions);

private:
    struct NoText {};
    SearchIndex(const ProductList& products, SearchFields fields, NoText);
    // Over every product of `products`, or its available ones alone.
    template <class Products>
    static std::shared_ptr<const SearchText> textOf(const Products& products, bool onlyAvailable,
                                                    SearchFields fields);

    // Shared with the views, which read it on this same thread.
    std::shared_ptr<std::vector<ProductEntity>> products_ =
        std::make_shared<std::vector<ProductEntity>>();
    // None until given; a change that takeChanged accepts keeps every searched field, so it
    // keeps the text too.
    std::shared_ptr<const SearchText> text_ = std::make_shared<const SearchText>();
    // For an index made from a whole list: the position in products() of each row of that
    // list, -1 for a product not on sale. Empty otherwise.
    std::vector<int> fromList_;
    SearchFields fields_ = kAllFields;
};

}  // namespace catalogue_search
