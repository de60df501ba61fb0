#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "features/categories/domain/entities/category_entity.h"
#include "features/products/domain/entities/product_entity.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/apply_app_theme.h"

class AppLocalizations;

// The register's product cards as one list view over a model, so tens of thousands of
// products cost one paint per visible card rather than one widget each.
class ProductGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ProductIdRole = Qt::UserRole + 1, EnabledRole };

    explicit ProductGridModel(QObject* parent = nullptr);

    // The shown products: positions in `all`, in order. The business's categories (for the
    // card icons), the currency and whether stock blocks sales.
    void setRows(std::shared_ptr<const std::vector<ProductEntity>> all, std::vector<int> rows);
    // The same products at the same positions, those at `changed` with new values (stock,
    // price, image): the cards shown for them are painted again, nothing else moves.
    void updateProducts(std::shared_ptr<const std::vector<ProductEntity>> all,
                        const std::vector<int>& changed);
    void setCategories(const std::vector<CategoryEntity>& categories);
    void setCurrency(const QString& currency);
    void setEnforceStock(bool enforce);
    // The restaurant flavour: products that do not track stock get no stock line.
    void setHideUntrackedStock(bool hide);
    // The view whose language the accessible texts speak; a language change repaints.
    void setTextContext(const QObject* context);
    void languageChanged();

    const ProductEntity& productAt(int row) const { return (*all_)[size_t(rows_[size_t(row)])]; }
    // The card is tappable: not a stock-limited product out of stock while stock is enforced.
    bool isEnabled(const ProductEntity& product) const;
    // "Service", "Not tracked", "Out of stock" or "Stock n"; empty when the line is hidden.
    QString stockText(const ProductEntity& product, const AppLocalizations& texts) const;
    std::optional<QString> iconKeyFor(const ProductEntity& product) const;
    const QString& currency() const { return currency_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::shared_ptr<const std::vector<ProductEntity>> all_ =
        std::make_shared<const std::vector<ProductEntity>>();
    std::vector<int> rows_;
    std::map<QString, QString> categoryIcons_;
    QPointer<const QObject> textContext_;
    QString currency_;
    bool enforceStock_ = false;
    bool hideUntrackedStock_ = false;
};

// Paints one product card: image or category icon, name in two lines, price, stock line,
// the texts at the start side of the layout direction; a disabled card at 55 % opacity.
class ProductCardDelegate : public QStyledItemDelegate {
public:
    explicit ProductCardDelegate(const AppTheme& theme, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), theme_(theme) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where a card in `cell` puts its parts, its texts in the theme's styles over `base`.
    struct CardLayout {
        QRectF inner;
        QRectF imageBox;
        int nameLines = 2;
        qreal stockHeight = 0;
        bool stockIcon = true;
        QString stockLine;  // the stock text as drawn, elided when even alone it does not fit
        QRectF texts;       // the name, price and stock lines below the image, all together
    };
    CardLayout cardLayout(const QRect& cell, const QFont& base, const QString& stock,
                          bool outOfStock) const;

private:
    static QRectF cardRect(const QRect& cell);
    // Painted in the theme on show: a switch of the theme reaches the cards at their next paint.
    mutable AppTheme theme_;
    mutable AppBrightness madeIn_ = appliedThemeBrightness();
};

// The grid: columns from the window width, 12 px between cells, cells 0.88 as wide as high.
class ProductGridView : public QListView {
    Q_OBJECT
public:
    static constexpr int kSpacing = 12;
    static constexpr double kAspect = 0.88;

    ProductGridView(const AppTheme& theme, ProductGridModel* model,
                    std::function<void(const ProductEntity&)> onTap, QWidget* parent = nullptr);
    int columnCount() const { return columns_; }
    void updateGeometryForWindow();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ProductGridModel* model_;
    int columns_ = 2;
};
