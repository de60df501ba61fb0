#include "shared/card_grid_view.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

void layOutAsCardGrid(QListView& view) {
    // The list mode lays a wrapped grid of uniform cells out in one light pass, where the icon
    // mode places every item in a tree of its own: a keystroke that narrows 100,000 products,
    // or each part of an import that commits, lays them out again.
    view.setViewMode(QListView::ListMode);
    view.setMovement(QListView::Static);
    view.setResizeMode(QListView::Adjust);
    view.setWrapping(true);
    view.setFlow(QListView::LeftToRight);
    view.setUniformItemSizes(true);
    view.setSelectionMode(QAbstractItemView::NoSelection);
    view.setFrameShape(QFrame::NoFrame);
    view.setMouseTracking(true);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.viewport()->setAttribute(Qt::WA_Hover);
    view.setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
}

CardGridView::CardGridView(QWidget* parent) : QListView(parent) {
    // A tap must leave the keyboard focus in the search field, where a barcode reader types.
    setFocusPolicy(Qt::NoFocus);
    layOutAsCardGrid(*this);
}

void CardGridView::setCellRule(CellRule rule) {
    rule_ = std::move(rule);
    updateCells();
}

void CardGridView::setMargins(const QMargins& margins) {
    if (margins == viewportMargins()) return;
    setViewportMargins(margins);
    updateCells();
}

int CardGridView::cellsPerRow() const {
    const QSize grid = gridSize();
    if (grid.width() <= 0) return 1;
    const int scrollBar =
        style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    return std::max(1, (maximumViewportSize().width() - scrollBar - 1) / grid.width());
}

void CardGridView::updateCells() {
    if (!rule_) return;
    // The list lays its cells out against the width beside a scroll bar whether one shows or
    // not, and starts a new row when a cell would reach that edge exactly. Cells cut from
    // the full width would wrap to one column fewer, and a wrapped list that grows a scroll
    // bar would stay wrapped, since the view itself is not resized then.
    const int scrollBar =
        style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    const QSize grid = rule_(maximumViewportSize().width() - scrollBar - 1);
    if (gridSize() != grid) setGridSize(grid);
}

void CardGridView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    updateCells();
}

void CardGridView::mousePressEvent(QMouseEvent* event) {
    pressed_ = indexAt(event->position().toPoint());
    QListView::mousePressEvent(event);
}

void CardGridView::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    const bool same = index.isValid() && QPersistentModelIndex(index) == pressed_;
    pressed_ = QPersistentModelIndex();
    if (event->button() != Qt::LeftButton || !same) return;
    emit cardClicked(index, at - visualRect(index).topLeft());
}
