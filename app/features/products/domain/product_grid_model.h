#pragma once

#include <QAbstractListModel>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "features/categories/domain/entities/category_entity.h"
#include "features/products/domain/entities/product_entity.h"

class AppLocalizations;

// The product cards of a catalogue screen as one list model over the catalogue's products,
// so tens of thousands of products cost one paint per visible card rather than one widget
// each. The register and add items both show their grid through it.
class ProductGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ProductIdRole = Qt::UserRole + 1, EnabledRole, QuantityRole, CanAddRole };

    explicit ProductGridModel(QObject* parent = nullptr);

    // The shown products: positions in `all`, in order.
    void setRows(std::shared_ptr<const std::vector<ProductEntity>> all, std::vector<int> rows);
    // The same products at the same positions, those at `changed` with new values (stock,
    // price, image): the cards shown for them are painted again, nothing else moves.
    void updateProducts(std::shared_ptr<const std::vector<ProductEntity>> all,
                        const std::vector<int>& changed);
    // The business's categories (for the card icons), the currency and whether stock blocks
    // sales.
    void setCategories(const std::vector<CategoryEntity>& categories);
    void setCurrency(const QString& currency);
    void setEnforceStock(bool enforce);
    // The restaurant flavour: products that do not track stock get no stock line.
    void setHideUntrackedStock(bool hide);
    // The language of the accessible texts; English until set. A language change repaints.
    void setTexts(std::function<const AppLocalizations&()> texts);
    void languageChanged();
    // Units picked per product and whether one more may be (add items); cards paint them.
    void setPicks(std::function<int64_t(const ProductEntity&)> quantity,
                  std::function<bool(const ProductEntity&)> canAdd);
    // The picks changed: the shown cards are painted again.
    void picksChanged();

    const ProductEntity& productAt(int row) const { return (*all_)[size_t(rows_[size_t(row)])]; }
    // The card is tappable: not a stock-limited product out of stock while stock is enforced.
    bool isEnabled(const ProductEntity& product) const;
    int64_t quantityOf(const ProductEntity& product) const;
    bool canAdd(const ProductEntity& product) const;
    // "Service", "Not tracked", "Out of stock" or "Stock n"; empty when the line is hidden.
    QString stockText(const ProductEntity& product, const AppLocalizations& texts) const;
    std::optional<QString> iconKeyFor(const ProductEntity& product) const;
    const QString& currency() const { return currency_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void repaintAll();

    std::shared_ptr<const std::vector<ProductEntity>> all_ =
        std::make_shared<const std::vector<ProductEntity>>();
    std::vector<int> rows_;
    std::map<QString, QString> categoryIcons_;
    std::function<const AppLocalizations&()> texts_;
    std::function<int64_t(const ProductEntity&)> quantity_;
    std::function<bool(const ProductEntity&)> canAdd_;
    QString currency_;
    bool enforceStock_ = false;
    bool hideUntrackedStock_ = false;
};
