/*
 * Reads the cards that list delegates paint themselves and turns badly placed or too narrow parts
 * into layout findings. The exported function walks the visible widgets under a root and picks a
 * reader by the kind of list. The reader asks the delegate or the view for the geometry of the
 * cards in the viewport, names the parts, adds the width a text needs where it cannot shorten
 * itself, and leaves the judging to the four-argument overload of paintedCardFaults(). The readers
 * append to one vector passed by reference, so findings follow the order of the widgets.
 */
#include "painted_cards.h"

#include <QFontMetricsF>
#include <QListView>

#include "features/kitchen/presentation/kitchen_history_card.h"
#include "features/kitchen/presentation/kitchen_history_grid.h"
#include "features/products/domain/product_grid_model.h"
#include "features/products/presentation/product_list_grid.h"
#include "features/restaurant/presentation/order_menu_item_delegate.h"
#include "features/sales/domain/cart/pos_cart.h"
#include "features/sales/presentation/history/sales_timeline_model.h"
#include "features/sales/presentation/register/product_grid.h"
#include "features/sales/presentation/register/register_ui.h"
#include "shared/app_label.h"
#include "shared/card_grid_view.h"
#include "shared/ui_support.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// Measures the text on one line and unelided, so the result may exceed the part it is painted in;
// that excess is what the check looks for. The font has to be the one the card paints with.
qreal widthOf(const QFont& font, const QString& text) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

// The rows of `view` whose cells show in its viewport.
std::vector<QModelIndex> shownRows(const QListView* view) {
    std::vector<QModelIndex> out;
    if (view->model() == nullptr) return out;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex index = view->model()->index(row, 0);
        const QRect cell = view->visualRect(index);
        // visualRect() is in viewport coordinates, so a cell scrolled away lies outside the
        // viewport's own rectangle. A cell that shows in part still counts.
        if (!view->isRowHidden(row) && cell.intersects(view->viewport()->rect())) {
            out.push_back(index);
        }
    }
    return out;
}

// Adds the model row to the view's path, so row 3 ends in "/card 3". The row does not depend on
// the window's width, so a fault seen at several widths keeps one name.
QString cardName(const QWidget* view, const QWidget* root, int row) {
    return widgetPath(view, root) + QStringLiteral("/card %1").arg(row);
}

void productsList(ProductListGridView* view, QWidget* root, std::vector<LayoutFinding>& out) {
    auto* delegate = dynamic_cast<ProductListCardDelegate*>(view->itemDelegate());
    if (delegate == nullptr) return;
    // The pill's width depends on the font and the language but not on the product, so it is
    // worked out once for the list.
    const qreal pill = delegate->pillWidth(view->font(), textsFor(view));
    for (const QModelIndex& index : shownRows(view)) {
        const ProductCardGeometry g = view->cardGeometry(index.row());
        // The name (two lines), the category, the badge and the price shorten themselves.
        const std::vector<PaintedPart> parts = {{"image", g.image}, {"name", g.name},
                                                {"menu", g.menu},   {"category row", g.categoryRow},
                                                {"price", g.price}, {"pill", g.pill, pill}};
        const auto found = paintedCardFaults(cardName(view, root, index.row()), g.card, parts,
                                             view->isRightToLeft());
        out.insert(out.end(), found.begin(), found.end());
    }
}

// Takes the theme for its text styles alone. The date, the amount and the badge get a needed width
// measured in them; a row without a badge passes 0, as there is no text to fit.
void salesList(QListView* view, QWidget* root, const AppTheme& theme,
               std::vector<LayoutFinding>& out) {
    auto* delegate = dynamic_cast<SalesTimelineDelegate*>(view->itemDelegate());
    auto* model = dynamic_cast<SalesTimelineModel*>(view->model());
    if (delegate == nullptr || model == nullptr) return;
    const AppTextTheme& type = theme.textTheme;
    for (const QModelIndex& index : shownRows(view)) {
        const SalesTimelineModel::Row& row = model->row(index.row());
        const SalesTimelineCardGeometry g =
            delegate->cardGeometry(row, view->visualRect(index), view->layoutDirection());
        // The title and the tags shorten themselves; the date, the amount and the badge not.
        std::vector<PaintedPart> parts = {
            {"kind icon", g.kindIcon},
            {"title", g.title},
            {"chevron", g.chevron},
            {"badge", g.badge,
             row.badge.isEmpty() ? 0 : widthOf(fontOf(type.labelSmall, true), row.badge)},
            {"amount", g.amount, widthOf(fontOf(type.titleMedium, true), row.amount)},
            {"date icon", g.dateIcon},
            {"date", g.date, widthOf(fontOf(type.bodySmall), row.date)}};
        for (size_t i = 0; i < g.tags.size(); ++i) {
            parts.push_back({QStringLiteral("tag %1").arg(i), g.tags[i]});
        }
        const auto found = paintedCardFaults(cardName(view, root, index.row()), g.card, parts,
                                             view->isRightToLeft());
        out.insert(out.end(), found.begin(), found.end());
    }
}

// The direction argument stays false in every language: the image lies over the texts, so no part
// leads the row and there is no side to hold it to.
void registerProducts(ProductGridView* view, QWidget* root, std::vector<LayoutFinding>& out) {
    auto* delegate = dynamic_cast<ProductCardDelegate*>(view->itemDelegate());
    auto* model = dynamic_cast<ProductGridModel*>(view->model());
    if (delegate == nullptr || model == nullptr) return;
    for (const QModelIndex& index : shownRows(view)) {
        const ProductEntity& product = model->productAt(index.row());
        // The card's layout takes the sold-out state, so it is worked out here: a limited stock of
        // 0 is sold out, a limited stock of 1 is not.
        const bool soldOut = isStockLimited(product) && product.stockQty < 1;
        const QRect cell = view->visualRect(index);
        const ProductCardDelegate::CardLayout layout = delegate->cardLayout(
            cell, view->font(), model->stockText(product, registerTexts(view)), soldOut);
        // The image over the texts, which shorten themselves to the card's width.
        const auto found =
            paintedCardFaults(cardName(view, root, index.row()), layout.inner,
                              {{"image", layout.imageBox}, {"texts", layout.texts}}, false);
        out.insert(out.end(), found.begin(), found.end());
    }
}

// The minus button stands first in the parts because the right-to-left check judges the first
// part's side. The quantity is the one part given a needed width.
void orderItems(CardGridView* view, QWidget* root, std::vector<LayoutFinding>& out) {
    auto* delegate = dynamic_cast<OrderMenuItemDelegate*>(view->itemDelegate());
    auto* model = dynamic_cast<ProductGridModel*>(view->model());
    if (delegate == nullptr || model == nullptr) return;
    const AppTextTheme& type = AppTheme::light().textTheme;
    for (const QModelIndex& index : shownRows(view)) {
        const ProductEntity& product = model->productAt(index.row());
        const int64_t quantity = model->quantityOf(product);
        const OrderMenuItemDelegate::CardLayout g = delegate->cardLayout(
            view->visualRect(index), view->font(), view->layoutDirection(), product.name, quantity);
        // "-" leads, "+" ends the row; the name and the price shorten themselves.
        std::vector<PaintedPart> parts = {
            {"minus", g.minus},
            {"plus", g.plus},
            {"image", g.imageBox},
            {"name", g.name},
            {"price", g.price},
            {"quantity", g.quantity,
             widthOf(type.titleSmall.font(view->font()), QString::number(quantity))}};
        if (quantity > 0) parts.push_back({"badge", g.badge});
        const auto found = paintedCardFaults(cardName(view, root, index.row()), g.card, parts,
                                             view->isRightToLeft());
        out.insert(out.end(), found.begin(), found.end());
    }
}

// The card rectangles come from the grid itself, so shownRows() does not serve here and the
// viewport test is repeated on cardRect().
void kitchenHistory(KitchenHistoryGrid* grid, QWidget* root, std::vector<LayoutFinding>& out) {
    KitchenHistoryModel* model = grid->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QRect card = grid->cardRect(row);
        if (!card.intersects(grid->viewport()->rect())) continue;
        const KitchenHistoryCardGeometry g = grid->delegate()->geometry(
            model->order(row), card.topLeft(), card.width(), grid->layoutDirection());
        // The title, then the time at the end of its line; chips and names are elided.
        std::vector<PaintedPart> parts = {{"title", g.title}, {"time", g.time}};
        for (size_t i = 0; i < g.chips.size(); ++i) {
            parts.push_back({QStringLiteral("chip %1").arg(i), g.chips[i].box});
        }
        for (size_t i = 0; i < g.items.size(); ++i) {
            parts.push_back({QStringLiteral("item %1 name").arg(i), g.items[i].name});
            parts.push_back({QStringLiteral("item %1 badge").arg(i), g.items[i].badge});
        }
        // With a compact header the direction check is switched off, so the title is then not held
        // to the right side.
        const auto found = paintedCardFaults(cardName(grid, root, row), g.card, parts,
                                             grid->isRightToLeft() && !g.compactHeader);
        out.insert(out.end(), found.begin(), found.end());
    }
}

}  // namespace

// A CardGridView with another delegate is taken by its branch and dropped inside orderItems(). The
// sales list is matched as a plain QListView, so it is told from other lists by its delegate.
std::vector<LayoutFinding> paintedCardFaults(QWidget* root) {
    std::vector<LayoutFinding> out;
    for (QWidget* w : visibleWidgets(root)) {
        if (auto* products = qobject_cast<ProductListGridView*>(w)) {
            productsList(products, root, out);
        } else if (auto* grid = qobject_cast<ProductGridView*>(w)) {
            registerProducts(grid, root, out);
        } else if (auto* cards = qobject_cast<CardGridView*>(w)) {
            orderItems(cards, root, out);
        } else if (auto* kitchen = qobject_cast<KitchenHistoryGrid*>(w)) {
            kitchenHistory(kitchen, root, out);
        } else if (auto* list = qobject_cast<QListView*>(w);
                   list != nullptr && dynamic_cast<SalesTimelineDelegate*>(list->itemDelegate())) {
            salesList(list, root, AppTheme::light(), out);
        }
    }
    return out;
}
