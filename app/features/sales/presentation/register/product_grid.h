#pragma once

#include <QStyledItemDelegate>
#include <functional>

#include "features/products/domain/entities/product_entity.h"
#include "features/products/domain/product_grid_model.h"
#include "shared/card_grid_view.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/apply_app_theme.h"

class AppLocalizations;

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

// The register's grid: columns from the window width, 12 px between cells, cells 0.88 as wide
// as high.
class ProductGridView : public CardGridView {
    Q_OBJECT
public:
    static constexpr int kSpacing = 12;
    static constexpr double kAspect = 0.88;

    ProductGridView(const AppTheme& theme, ProductGridModel* model,
                    std::function<void(const ProductEntity&)> onTap, QWidget* parent = nullptr);
    int columnCount() const { return columns_; }
    void updateGeometryForWindow();

private:
    ProductGridModel* model_;
    int columns_ = 2;
};
