/*
 * Sizes the cells of a list view for one or two columns, and switches the list between scrolling
 * by itself and growing to the full height of its rows. The mode is kept as a dynamic property on
 * the list, so no subclass is needed and later layouts know whether to refit the height.
 */
#include "features/sales/presentation/reports/list_view_cells.h"

#include <QListView>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

namespace {

constexpr char kScrollsWithPage[] = "scrollsWithPage";

bool scrollsWithPage(const QListView* list) { return list->property(kScrollsWithPage).toBool(); }

// As tall as the rows of its one column of cells.
void fitToRows(QListView* list) {
    if (!scrollsWithPage(list)) return;
    const int rows = list->model() ? list->model()->rowCount(list->rootIndex()) : 0;
    const int frame = 2 * list->frameWidth();
    list->setFixedHeight(rows * list->gridSize().height() + frame);
}

}  // namespace

int listCellWidth(const QListView* list, int columns) {
    const int viewport = list->viewport()->width();
    if (columns != 2) return viewport;
    const int extent =
        list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list->verticalScrollBar());
    // The first term shrinks with a visible bar, the second does not: with 1000 px free and an
    // extent of 16 the row is 984 and each cell 491, whether or not a bar narrower than 16 shows.
    const int rowWidth = std::min(viewport, list->maximumViewportSize().width() - extent);
    return (rowWidth - 2) / 2;
}

void layOutListCells(QListView* list, int columns, QSize cell) {
    list->setFlow(columns == 2 ? QListView::LeftToRight : QListView::TopToBottom);
    list->setWrapping(columns == 2);
    list->setGridSize(cell);
    // The uniform size is cached from the first row: a new cell width must reach it.
    list->setUniformItemSizes(false);
    list->setUniformItemSizes(true);
    list->doItemsLayout();
    fitToRows(list);
}

void setListScrollsWithPage(QListView* list, bool withPage) {
    // The property is unset until the first switch to page scrolling, so the model is connected
    // once however often the mode changes. The model must be in place by then, as one set later is
    // not connected.
    if (withPage && !list->property(kScrollsWithPage).isValid() && list->model()) {
        // Rows that come or go change the height as well as the cells.
        QAbstractItemModel* model = list->model();
        const auto refit = [list] { fitToRows(list); };
        QObject::connect(model, &QAbstractItemModel::rowsInserted, list, refit);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, list, refit);
        QObject::connect(model, &QAbstractItemModel::modelReset, list, refit);
        QObject::connect(model, &QAbstractItemModel::layoutChanged, list, refit);
    }
    if (withPage == scrollsWithPage(list)) return;
    list->setProperty(kScrollsWithPage, withPage);
    list->setVerticalScrollBarPolicy(withPage ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    if (withPage) {
        fitToRows(list);
    } else {
        // Fixing the height had set both limits, so both must be released.
        list->setMinimumHeight(0);
        list->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}
