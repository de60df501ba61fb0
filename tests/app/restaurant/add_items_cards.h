#pragma once

#include <QTest>

#include "features/products/domain/product_grid_model.h"
#include "features/restaurant/presentation/add_order_items_screen.h"
#include "features/restaurant/presentation/order_menu_item_delegate.h"
#include "shared/card_grid_view.h"

// The painted cards of the add-items grid, as a person sees and taps them.
namespace add_items_cards {

inline int rowOf(AddOrderItemsScreen* add, const QString& productId) {
    ProductGridModel* model = add->productModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->productAt(row).id == productId) return row;
    }
    return -1;
}

// Where the card at `row` draws its parts, in the grid's viewport.
inline OrderMenuItemDelegate::CardLayout layoutOf(AddOrderItemsScreen* add, int row) {
    CardGridView* grid = add->productGrid();
    const QModelIndex index = add->productModel()->index(row);
    const ProductEntity& product = add->productModel()->productAt(row);
    return add->cardDelegate()->cardLayout(grid->visualRect(index), grid->font(),
                                           grid->layoutDirection(), product.name,
                                           add->productModel()->quantityOf(product));
}

inline QList<QRectF> cardRects(AddOrderItemsScreen* add) {
    QList<QRectF> rects;
    for (int row = 0; row < add->productModel()->rowCount(); ++row) {
        rects << layoutOf(add, row).card;
    }
    return rects;
}

using Part = OrderMenuItemDelegate::Part;

// A click on the card at `row`: on its "-", its "+", or its image.
inline void click(AddOrderItemsScreen* add, int row, Part part) {
    const OrderMenuItemDelegate::CardLayout layout = layoutOf(add, row);
    const QRectF target = part == Part::minus  ? layout.minus
                          : part == Part::plus ? layout.plus
                                               : layout.imageBox;
    QTest::mouseClick(add->productGrid()->viewport(), Qt::LeftButton, {},
                      target.center().toPoint());
}

}  // namespace add_items_cards
