#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QSet>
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
class QVariantAnimation;

// The catalogue's product cards as one list view over a model: tens of thousands of
// products cost one paint per visible card, not one widget each.
class ProductListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ProductIdRole = Qt::UserRole + 1, UpdatingRole };

    explicit ProductListModel(QObject* parent = nullptr);

    // The shown products: positions in `all`, in order.
    void setRows(std::shared_ptr<const std::vector<ProductEntity>> all, std::vector<int> rows);
    void setCategories(const std::vector<CategoryEntity>& categories);
    void setCurrency(const QString& currency);
    void setRestaurant(bool restaurant);
    // Ids whose availability write is in flight: their pill gives way to a progress mark.
    void setUpdating(const QSet<QString>& ids);

    const ProductEntity& productAt(int row) const { return (*all_)[size_t(rows_[size_t(row)])]; }
    bool isUpdating(const QString& id) const { return updating_.contains(id); }
    // The loaded category of the product, or none.
    const CategoryEntity* categoryOf(const ProductEntity& product) const;
    const QString& currency() const { return currency_; }
    bool restaurant() const { return restaurant_; }

    // The stock badge's words, and the card's spoken label.
    static QString badgeText(const ProductEntity& product, const AppLocalizations& texts);
    QString accessibleLabel(const ProductEntity& product, const AppLocalizations& texts) const;
    // The card menu holds "Stock history" only for tracked products that are not services.
    static bool hasStockHistory(const ProductEntity& product);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::shared_ptr<const std::vector<ProductEntity>> all_ =
        std::make_shared<const std::vector<ProductEntity>>();
    std::vector<int> rows_;
    std::map<QString, CategoryEntity> categories_;
    QSet<QString> updating_;
    QString currency_;
    bool restaurant_ = false;
};

// Where the parts of a card sit inside its cell: from the left in a left-to-right layout, the
// mirror of that from the right in a right-to-left one (the image and the name on the right).
struct ProductCardGeometry {
    QRectF card, image, name, menu, categoryRow, badge, price, pill, pillTarget;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    static constexpr qreal kPillMinWidth = 64;
    // `pillWidth` is what the availability pill's words need (ProductListCardDelegate).
    static ProductCardGeometry of(const QRect& cell,
                                  Qt::LayoutDirection direction = Qt::LeftToRight,
                                  qreal pillWidth = kPillMinWidth);
    // The part of `box` `offset` from its start side and `width` wide, the full height.
    QRectF fromStart(const QRectF& box, qreal offset, qreal width) const;
};

// Paints one card: image or category icon, name, menu button, category and stock badge,
// price and the availability pill; an unavailable product dimmed.
class ProductListCardDelegate : public QStyledItemDelegate {
public:
    static constexpr int kPillMilliseconds = 180;

    explicit ProductListCardDelegate(const AppTheme& theme, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), theme_(theme) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The availability pill's width: its icon and the longer of "On" and "Off" in `texts`, so
    // the pill neither cuts a word nor changes its size when tapped.
    qreal pillWidth(const QFont& base, const AppLocalizations& texts) const;

private:
    QFont pillFont(const QFont& base) const;
    // How far the product's pill is from "Off" (0) to "On" (1): a product whose availability
    // differs from the one last painted starts a blend to its new look, so only the few
    // cards in a blend own an animation.
    qreal pillLook(const ProductEntity& product, QWidget* viewport) const;

    struct PillFade {
        QVariantAnimation* motion = nullptr;
        qreal look = 0;
    };

    // Painted in the theme on show: a switch of the theme reaches the cards at their next paint.
    mutable AppTheme theme_;
    mutable AppBrightness madeIn_ = appliedThemeBrightness();
    mutable QHash<QString, bool> paintedAvailable_;
    mutable QHash<QString, PillFade> pillFades_;
};

// The grid: 4 columns from 1500 px wide, 3 from 1100, 2 from 720, else 1; cards 148 px high
// with 14 between them. A press on the pill, on the menu button or elsewhere on a card goes
// to its own callback.
class ProductListGridView : public QListView {
    Q_OBJECT
public:
    static constexpr int kCardHeight = 148;
    static constexpr int kSpacing = 14;
    static int columnsForWidth(int width);

    struct Callbacks {
        std::function<void(const ProductEntity&)> tap;
        std::function<void(const ProductEntity&, bool)> availability;
        std::function<void(const ProductEntity&, const QPoint& globalPos)> menu;
    };

    ProductListGridView(const AppTheme& theme, ProductListModel* model, Callbacks callbacks,
                        QWidget* parent = nullptr);
    int columnCount() const { return columns_; }
    // Page margins left and right, 12 on top and 96 below, so the floating button hides no
    // card.
    void setPageMargins(int left, int right);
    void updateGridForWidth();
    // The card's rectangle in viewport coordinates (for tests and the menu's position).
    QRect cardRect(int row) const;
    // Where the parts of that card sit, as it is painted and as presses are read.
    ProductCardGeometry cardGeometry(int row) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ProductCardGeometry geometryOf(const QRect& cell) const;

    ProductListModel* model_;
    Callbacks callbacks_;
    int columns_ = 1;
};
