#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThreadPool;

#include "features/categories/domain/entities/category_entity.h"
#include "features/products/domain/catalogue_search.h"
#include "features/products/domain/entities/product_entity.h"
#include "features/products/domain/entities/product_list.h"

// What one catalogue screen shows of the products: a row of this table per screen.
struct CatalogueRules {
    // Only the products on sale (isAvailable), in the list's order; else every product, sorted
    // by name in plain code-unit order, found also by its category's name.
    bool availableInListOrder = true;
    // Chips: the categories some shown product is in, sorted by name; else every category, as
    // the categories' list gives them.
    bool chipsInUse = true;
    // Where a search looks (the products sorted by name are searched in every field).
    catalogue_search::SearchFields fields = catalogue_search::kAllFields;

    static CatalogueRules forRegister();
    static CatalogueRules forProducts();
    static CatalogueRules forOrderItems();
};

// The state a catalogue screen holds apart from its widgets: the products, the categories,
// the chosen category and the search text, and what follows from them (the chips, the
// category in effect, the products that pass). A long list is indexed on another thread, so
// the screen's thread never builds it: until the index over the latest list is in, the last
// one (or the first page, or the first products of the list) answers, and isComplete() is
// false.
class CatalogueModel : public QObject {
    Q_OBJECT
public:
    // Where the indexes are built: a pool of their own, apart from Qt's (which paints).
    static QThreadPool& indexPool();

    // Lists this long or longer are indexed on another thread; shorter ones at once, which
    // costs less than handing them over.
    static constexpr size_t kIndexAsideFrom = 2000;
    // Enough products for the first screen of cards of the widest grid.
    static constexpr size_t kFirstPage = 60;

    explicit CatalogueModel(CatalogueRules rules, QObject* parent = nullptr,
                            size_t indexAsideFrom = kIndexAsideFrom);
    ~CatalogueModel() override;

    // Another business (or none): every product and category is forgotten, the selection
    // goes back to "All" and the search text stays.
    void reset();
    void setProducts(const ProductList& products);
    // The categories; none while they load or when they failed.
    void setCategories(std::vector<CategoryEntity> categories);
    // The first products in the screen's order and the ids of the categories every shown
    // product is in, read before the whole list: shown until the list's index is in.
    void setFirstPage(std::vector<ProductEntity> page, QSet<QString> categoriesInUse);
    void setSearchText(const QString& text);
    void selectCategory(std::optional<QString> categoryId);

    // Something to show: an index, the first page or the first products of the list.
    bool hasProducts() const { return index_ != nullptr; }
    // The index over the latest list is in: searches and barcodes answer for every product.
    bool isComplete() const { return complete_; }
    // Runs `step` now when complete, else once the index is in (steps in the order given).
    void afterComplete(std::function<void()> step);

    // The shown products (visibleRows are positions in it), shared with the views.
    const std::vector<ProductEntity>& products() const;
    std::shared_ptr<const std::vector<ProductEntity>> shared() const;
    const std::vector<int>& visibleRows() const { return rows_; }
    const std::vector<CategoryEntity>& categories() const { return categories_; }
    const std::vector<CategoryEntity>& shownCategories() const { return shown_; }
    const std::optional<QString>& selectedCategory() const { return selected_; }
    // The selection when a shown chip has that id, else none ("All"); a stale selection is
    // ignored without being cleared.
    std::optional<QString> effectiveCategory() const;
    const QString& searchText() const { return search_; }
    // The one shown product whose trimmed barcode equals the trimmed text, case-sensitive.
    std::optional<ProductEntity> uniqueBarcode(const QString& text) const;
    // Some shown product's barcode is longer than the trimmed text and begins with it.
    bool barcodeContinues(const QString& text) const;
    // For Enter: the one passing product matching the text.
    std::optional<ProductEntity> uniqueSearchMatch(const QString& text) const;

    struct Index;

signals:
    // The products, the chips and the rows may all have changed.
    void changed();
    // Only the products at these positions of products() changed (their stock, price...).
    void updated(const std::vector<int>& positions);

private:
    void index(const ProductList& products);
    void startAside();
    void adopt(std::shared_ptr<Index> made, bool latest);
    // Sorts the barcodes of the index in use on the index pool, for the codes that begin
    // others (BarcodeEntry's question while a scan comes).
    void sortBarcodesAside();
    void refreshChips();
    void refreshRows();
    void finishComplete();

    CatalogueRules rules_;
    size_t indexAsideFrom_;
    ProductList list_;
    bool haveList_ = false;
    std::vector<CategoryEntity> categories_;
    std::optional<QString> selected_;
    QString search_;

    std::shared_ptr<Index> index_;
    bool complete_ = false;
    // A build runs on another thread; `waiting_` is the list to index once it is in.
    bool building_ = false;
    std::optional<ProductList> waiting_;
    // Counts resets, so a build begun for another business is dropped when it comes.
    int generation_ = 0;
    std::vector<CategoryEntity> shown_;
    std::vector<int> rows_;
    std::vector<std::function<void()>> afterComplete_;
};
