/*
 * Presents a shared product list through a list of positions into it, so filtering changes rows_
 * and not the products. data() resolves a row with productAt() and derives the card's state from
 * the current settings and callbacks. Except for setTexts(), the setters swap one of these and
 * then notify the views: by a reset where the rows or the stock settings change, otherwise by
 * dataChanged, which keeps the rows in place.
 */
#include "features/products/domain/product_grid_model.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>

#include "core/utils/money_format.h"
#include "features/products/domain/product_stock_label.h"
#include "l10n/app_localizations.h"

ProductGridModel::ProductGridModel(QObject* parent) : QAbstractListModel(parent) {}

void ProductGridModel::setRows(std::shared_ptr<const std::vector<ProductEntity>> all,
                               std::vector<int> rows) {
    // The same rows of the same list: the view keeps its layout of thousands of cells.
    if (all == all_ && rows == rows_) return;
    // Both members change inside one reset, since positions in rows_ mean nothing against another
    // list.
    beginResetModel();
    all_ = std::move(all);
    rows_ = std::move(rows);
    endResetModel();
}

void ProductGridModel::updateProducts(std::shared_ptr<const std::vector<ProductEntity>> all,
                                      const std::vector<int>& changed) {
    // rows_ is kept, so each position in it must still be valid in the new list.
    all_ = std::move(all);
    for (int position : changed) {
        // The rows are positions in list order.
        const auto at = std::lower_bound(rows_.begin(), rows_.end(), position);
        // lower_bound finds the first row not below the position, so a product not shown is
        // skipped: with rows 2, 5, 9, position 5 is row 1, while 6 lands on 9 and is passed over.
        if (at == rows_.end() || *at != position) continue;
        const QModelIndex row = index(int(at - rows_.begin()));
        emit dataChanged(row, row);
    }
}

void ProductGridModel::repaintAll() {
    // An empty model has no last row to name: rowCount() - 1 would be -1.
    if (!rows_.empty()) emit dataChanged(index(0), index(rowCount() - 1));
}

void ProductGridModel::setTexts(std::function<const AppLocalizations&()> texts) {
    texts_ = std::move(texts);
}

void ProductGridModel::languageChanged() { repaintAll(); }

void ProductGridModel::setPicks(std::function<int64_t(const ProductEntity&)> quantity,
                                std::function<bool(const ProductEntity&)> canAdd) {
    quantity_ = std::move(quantity);
    canAdd_ = std::move(canAdd);
    repaintAll();
}

void ProductGridModel::picksChanged() { repaintAll(); }

void ProductGridModel::setCategories(const std::vector<CategoryEntity>& categories) {
    // emplace() never overwrites, so without the clear an old icon would survive a category's
    // change.
    categoryIcons_.clear();
    for (const CategoryEntity& category : categories) {
        categoryIcons_.emplace(category.id, category.iconName);
    }
    repaintAll();
}

void ProductGridModel::setCurrency(const QString& currency) {
    if (currency == currency_) return;
    currency_ = currency;
    repaintAll();
}

void ProductGridModel::setHideUntrackedStock(bool hide) {
    if (hide == hideUntrackedStock_) return;
    beginResetModel();
    hideUntrackedStock_ = hide;
    endResetModel();
}

void ProductGridModel::setEnforceStock(bool enforce) {
    if (enforce == enforceStock_) return;
    beginResetModel();
    enforceStock_ = enforce;
    endResetModel();
}

bool ProductGridModel::isEnabled(const ProductEntity& product) const {
    return !(enforceStock_ && isStockLimited(product) && product.stockQty < 1);
}

int64_t ProductGridModel::quantityOf(const ProductEntity& product) const {
    return quantity_ ? quantity_(product) : 0;
}

bool ProductGridModel::canAdd(const ProductEntity& product) const {
    // Once set, the callback alone decides and stock enforcement is not consulted here.
    return canAdd_ ? canAdd_(product) : isEnabled(product);
}

QString ProductGridModel::stockText(const ProductEntity& product,
                                    const AppLocalizations& texts) const {
    // Tested before the label is chosen, so a service that does not track stock gets no line
    // either.
    if (hideUntrackedStock_ && !product.tracksStock) return QString();
    return productStockLabel(product, texts);
}

std::optional<QString> ProductGridModel::iconKeyFor(const ProductEntity& product) const {
    if (!product.categoryId) return std::nullopt;
    auto it = categoryIcons_.find(*product.categoryId);
    if (it == categoryIcons_.end()) return std::nullopt;
    return it->second;
}

int ProductGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant ProductGridModel::data(const QModelIndex& index, int role) const {
    // productAt() does not check its row, so stale indexes stop here.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const ProductEntity& product = productAt(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return product.name;
        case ProductIdRole:
            return product.id;
        case EnabledRole:
            return isEnabled(product);
        case QuantityRole:
            return qint64(quantityOf(product));
        case CanAddRole:
            return canAdd(product);
        case Qt::AccessibleTextRole: {
            // Owns the fallback texts for as long as the reference below uses them.
            std::unique_ptr<AppLocalizations> english;
            if (!texts_) english = lookupAppLocalizations(QLocale(QLocale::English));
            const AppLocalizations& texts = texts_ ? texts_() : *english;
            return QStringList{product.name, formatMoney(currency_, product.price),
                               stockText(product, texts)}
                .join(QStringLiteral(", "));
        }
        default:
            return {};
    }
}

Qt::ItemFlags ProductGridModel::flags(const QModelIndex& index) const {
    // Neither result below carries ItemIsSelectable, so cards can be enabled but not selected.
    if (!index.isValid()) return Qt::NoItemFlags;
    return isEnabled(productAt(index.row())) ? Qt::ItemIsEnabled | Qt::ItemNeverHasChildren
                                             : Qt::ItemNeverHasChildren;
}
