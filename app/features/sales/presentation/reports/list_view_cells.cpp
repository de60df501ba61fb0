#include "features/sales/presentation/reports/list_view_cells.h"

#include <QListView>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

int listCellWidth(const QListView* list, int columns) {
    const int viewport = list->viewport()->width();
    if (columns != 2) return viewport;
    const int extent =
        list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list->verticalScrollBar());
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
}
