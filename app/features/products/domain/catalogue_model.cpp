#include "features/products/domain/catalogue_model.h"

#include <QPromise>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "core/diagnostics/crash_logger.h"
#include "core/utils/when_finished.h"
#include "features/products/domain/product_catalog_filter.h"

CatalogueRules CatalogueRules::forRegister() { return {}; }

CatalogueRules CatalogueRules::forProducts() {
    return {.availableInListOrder = false, .chipsInUse = false};
}

CatalogueRules CatalogueRules::forOrderItems() {
    return {.fields = catalogue_search::inName | catalogue_search::inSku};
}

// One of the two indexes, as the rules want, with what the chips read of it, and the rows
// for the search and the selection it was made with.
struct CatalogueModel::Index {
    std::optional<catalogue_search::SearchIndex> inOrder;
    std::optional<product_catalog::CatalogIndex> byName;
    // The categories of the products it holds.
    QSet<QString> used;
    QString search;
    std::optional<QString> selected;
    std::vector<CategoryEntity> shown;
    std::vector<int> rows;
    // Whether the four above were made beside the index.
    bool rowsMade = false;

    const std::vector<ProductEntity>& products() const {
        return inOrder ? inOrder->products() : byName->products();
    }
    std::shared_ptr<const std::vector<ProductEntity>> shared() const {
        return inOrder ? inOrder->shared() : byName->shared();
    }
    std::vector<int> visible(const QString& text, const std::optional<QString>& category) const {
        return inOrder ? inOrder->visible(text, category) : byName->visible(text, category);
    }
};

namespace {

using Index = CatalogueModel::Index;

const std::vector<ProductEntity>& noProducts() {
    static const std::vector<ProductEntity> none;
    return none;
}

std::vector<CategoryEntity> chipsOf(const CatalogueRules& rules, const Index& index,
                                    const std::vector<CategoryEntity>& categories) {
    return rules.chipsInUse ? catalogue_search::categoriesInUse(categories, index.used)
                            : categories;
}

void takeUsed(Index& index) {
    for (const ProductEntity& product : index.products()) {
        if (product.categoryId) index.used.insert(*product.categoryId);
    }
}

// The chips and rows of `index` for the search and selection given; reads only its
// arguments, so it runs on any thread.
void fillRows(const CatalogueRules& rules, Index& index,
              const std::vector<CategoryEntity>& categories, const QString& search,
              const std::optional<QString>& selected) {
    index.search = search;
    index.selected = selected;
    index.shown = chipsOf(rules, index, categories);
    index.rows = index.visible(search, catalogue_search::effectiveCategory(selected, index.shown));
    index.rowsMade = true;
}

std::shared_ptr<Index> indexOf(const CatalogueRules& rules, const ProductList& products,
                               const std::vector<CategoryEntity>& categories, const QString& search,
                               const std::optional<QString>& selected) {
    auto made = std::make_shared<Index>();
    if (rules.availableInListOrder) {
        made->inOrder.emplace(products, rules.fields);
    } else {
        made->byName.emplace(products.toVector(), categories);
    }
    takeUsed(*made);
    fillRows(rules, *made, categories, search, selected);
    return made;
}

// Lets go of `held` on the index pool: the last copy of a long list frees thousands of rows,
// which is no work for the screen's thread. Handed over a turn of the event loop later, once
// the provider that delivered the next list has let go of its own copy of this one.
template <class T>
void releaseAside(T held) {
    QTimer::singleShot(0, [held = std::move(held)]() mutable {
        CatalogueModel::indexPool().start([last = std::move(held)]() mutable { last = T(); });
    });
}

bool sameIds(const std::vector<CategoryEntity>& a, const std::vector<CategoryEntity>& b) {
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const CategoryEntity& x, const CategoryEntity& y) { return x.id == y.id; });
}

}  // namespace

namespace {
// Two builds at once at most: the screens of one window rarely need more. Kept to the end of
// the process, so no screen closing late waits for its pool.
QThreadPool* makeIndexPool() {
    auto* pool = new QThreadPool;
    pool->setMaxThreadCount(2);
    return pool;
}
}  // namespace

QThreadPool& CatalogueModel::indexPool() {
    static QThreadPool* const pool = makeIndexPool();
    return *pool;
}

CatalogueModel::CatalogueModel(CatalogueRules rules, QObject* parent, size_t indexAsideFrom)
    : QObject(parent), rules_(rules), indexAsideFrom_(indexAsideFrom) {}

CatalogueModel::~CatalogueModel() = default;

void CatalogueModel::reset() {
    ++generation_;
    releaseAside(std::exchange(list_, ProductList()));
    haveList_ = false;
    categories_.clear();
    selected_.reset();
    std::shared_ptr<Index> old = std::move(index_);
    complete_ = false;
    building_ = false;
    waiting_.reset();
    shown_.clear();
    rows_.clear();
    afterComplete_.clear();
    emit changed();
    releaseAside(std::move(old));
}

void CatalogueModel::setProducts(const ProductList& products) {
    ProductList before = std::exchange(list_, products);
    const bool had = haveList_;
    haveList_ = true;
    // A sale changes the stock of a few products: they are taken in place, and the index,
    // the rows and the chips stay.
    if (had && complete_ && index_->inOrder) {
        const std::optional<std::vector<size_t>> edits = products.changedSince(before);
        const std::optional<std::vector<int>> taken =
            edits ? index_->inOrder->takeChanged(products, *edits)
                  : index_->inOrder->takeChanged(products);
        if (taken) {
            emit updated(*taken);
            return;
        }
    }
    index(products);
    releaseAside(std::move(before));
}

void CatalogueModel::index(const ProductList& products) {
    complete_ = false;
    if (building_) {
        waiting_ = products;
        return;
    }
    if (products.size() < indexAsideFrom_) {
        adopt(indexOf(rules_, products, categories_, search_, selected_), true);
        return;
    }
    // Until the index comes, the first products of the list are shown, the chips already
    // those of the whole list.
    if (!index_ && rules_.availableInListOrder) {
        std::vector<ProductEntity> first;
        first.reserve(kFirstPage);
        auto page = std::make_shared<Index>();
        for (const ProductEntity& product : products) {
            if (!product.isAvailable) continue;
            if (first.size() < kFirstPage) first.push_back(product);
            if (product.categoryId) page->used.insert(*product.categoryId);
        }
        page->inOrder.emplace(std::move(first), rules_.fields);
        adopt(std::move(page), false);
    }
    waiting_ = products;
    startAside();
}

void CatalogueModel::startAside() {
    building_ = true;
    const ProductList products = *waiting_;
    waiting_.reset();
    using Made = std::shared_ptr<Index>;
    auto promise = std::make_shared<QPromise<Made>>();
    QFuture<Made> future = promise->future();
    promise->start();
    indexPool().start([promise, rules = rules_, products, categories = categories_,
                       search = search_, selected = selected_] {
        try {
            promise->addResult(indexOf(rules, products, categories, search, selected));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    const int generation = generation_;
    whenFinished(future, this, [this, generation, products](QFuture<Made> done) {
        if (generation != generation_) return;
        building_ = false;
        Made made;
        try {
            made = done.result();
        } catch (...) {
            CrashLogger::recordError(std::current_exception(), QString(),
                                     QStringLiteral("Catalogue index"));
            made = indexOf(rules_, products, categories_, search_, selected_);
        }
        adopt(std::move(made), !waiting_);
        if (waiting_) startAside();
    });
}

void CatalogueModel::adopt(std::shared_ptr<Index> made, bool latest) {
    // Let go of once the views hold the new rows, so that this is the last copy.
    std::shared_ptr<Index> old = std::exchange(index_, std::move(made));
    refreshChips();
    // The rows made beside the index stand while the search and the chips are still theirs.
    if (index_->rowsMade && index_->search == search_ && index_->selected == selected_ &&
        sameIds(index_->shown, shown_)) {
        rows_ = std::move(index_->rows);
        index_->rows.clear();
        index_->rowsMade = false;
    } else {
        refreshRows();
    }
    emit changed();
    releaseAside(std::move(old));
    if (latest) {
        sortBarcodesAside();
        finishComplete();
    }
}

void CatalogueModel::sortBarcodesAside() {
    if (!index_->inOrder) return;
    std::shared_ptr<const catalogue_search::SearchText> text = index_->inOrder->text();
    if (!text || text->sortedBarcodes()) return;
    // Off the screen's thread and after the index is in, so the first cards never wait for
    // it; a scan meanwhile reads the codes unsorted.
    indexPool().start([text = std::move(text)] { text->sortBarcodes(); });
}

void CatalogueModel::finishComplete() {
    complete_ = true;
    // A step may queue more, or forget the business; those wait for the next index.
    std::vector<std::function<void()>> steps = std::move(afterComplete_);
    afterComplete_.clear();
    const int generation = generation_;
    for (std::function<void()>& step : steps) {
        if (generation != generation_ || !complete_) break;
        step();
    }
}

void CatalogueModel::afterComplete(std::function<void()> step) {
    if (complete_) {
        step();
        return;
    }
    afterComplete_.push_back(std::move(step));
}

void CatalogueModel::setCategories(std::vector<CategoryEntity> categories) {
    categories_ = std::move(categories);
    if (index_) {
        refreshChips();
        refreshRows();
        emit changed();
    }
    // The products sorted by name are also found by their category's name.
    if (!rules_.availableInListOrder && haveList_) index(list_);
}

void CatalogueModel::setFirstPage(std::vector<ProductEntity> page, QSet<QString> categoriesInUse) {
    if (index_) return;
    auto first = std::make_shared<Index>();
    first->inOrder.emplace(std::move(page), rules_.fields);
    first->used = std::move(categoriesInUse);
    adopt(std::move(first), false);
}

void CatalogueModel::setSearchText(const QString& text) {
    if (text == search_) return;
    search_ = text;
    refreshRows();
}

void CatalogueModel::selectCategory(std::optional<QString> categoryId) {
    selected_ = std::move(categoryId);
    refreshRows();
}

void CatalogueModel::refreshChips() {
    shown_ = index_ ? chipsOf(rules_, *index_, categories_) : std::vector<CategoryEntity>();
}

void CatalogueModel::refreshRows() {
    rows_ = index_ ? index_->visible(search_, effectiveCategory()) : std::vector<int>();
}

std::optional<QString> CatalogueModel::effectiveCategory() const {
    return catalogue_search::effectiveCategory(selected_, shown_);
}

const std::vector<ProductEntity>& CatalogueModel::products() const {
    return index_ ? index_->products() : noProducts();
}

std::shared_ptr<const std::vector<ProductEntity>> CatalogueModel::shared() const {
    return index_ ? index_->shared() : std::make_shared<const std::vector<ProductEntity>>();
}

std::optional<ProductEntity> CatalogueModel::uniqueBarcode(const QString& text) const {
    if (!index_ || !index_->inOrder) return std::nullopt;
    return index_->inOrder->uniqueBarcode(text);
}

bool CatalogueModel::barcodeContinues(const QString& text) const {
    return index_ && index_->inOrder && index_->inOrder->barcodeContinues(text);
}

std::optional<ProductEntity> CatalogueModel::uniqueSearchMatch(const QString& text) const {
    if (!index_ || catalogue_search::normalizeQuery(text).isEmpty()) return std::nullopt;
    const std::vector<int> rows = index_->visible(text, effectiveCategory());
    if (rows.size() != 1) return std::nullopt;
    return products()[size_t(rows.front())];
}
