#include "shared/card_grid_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <utility>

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
    // A tap must leave the keyboard focus in the search field, where a barcode reader types;
    // the keyboard reaches the cards by Tab.
    setFocusPolicy(Qt::TabFocus);
    setTabKeyNavigation(false);
    layOutAsCardGrid(*this);
}

void CardGridView::setCardShape(const QMarginsF& inCell, qreal radius) {
    cardInCell_ = inCell;
    cardRadius_ = radius;
    viewport()->update();
}

void CardGridView::setModel(QAbstractItemModel* model) {
    QListView::setModel(model);
    if (model == nullptr) return;
    // The view forgets its current index on a reset (a new search, new stock rules); one
    // that has the focus keeps its place.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { keptRow_ = currentIndex().row(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        const int row = std::exchange(keptRow_, -1);
        if (hasFocus()) makeCurrent(std::max(0, row));
    });
}

void CardGridView::makeCurrent(int row) {
    if (model() == nullptr || model()->rowCount() == 0) return;
    const QModelIndex index = model()->index(std::clamp(row, 0, model()->rowCount() - 1), 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    scrollTo(index);
    viewport()->update();
}

void CardGridView::keyPressEvent(QKeyEvent* event) {
    if (model() == nullptr || model()->rowCount() == 0) {
        QListView::keyPressEvent(event);
        return;
    }
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    const int last = model()->rowCount() - 1;
    const int columns = cellsPerRow();
    // The cards run from the start side: right to left, the next one is to the left.
    const int forward = isRightToLeft() ? -1 : 1;
    const Qt::KeyboardModifiers others = event->modifiers() & ~Qt::KeypadModifier;
    if (others != Qt::NoModifier && others != Qt::ShiftModifier) {
        QListView::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
        case Qt::Key_Right:
            makeCurrent(row + forward);
            break;
        case Qt::Key_Left:
            makeCurrent(row - forward);
            break;
        case Qt::Key_Down:
            if (row + columns <= last) makeCurrent(row + columns);
            break;
        case Qt::Key_Up:
            if (row - columns >= 0) makeCurrent(row - columns);
            break;
        case Qt::Key_Home:
            makeCurrent(0);
            break;
        case Qt::Key_End:
            makeCurrent(last);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Plus:
            makeCurrent(row);
            emit cardStepped(currentIndex(), +1);
            break;
        case Qt::Key_Minus:
        case Qt::Key_Delete:
            makeCurrent(row);
            emit cardStepped(currentIndex(), -1);
            break;
        default:
            QListView::keyPressEvent(event);
            return;
    }
    event->accept();
}

void CardGridView::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    makeCurrent(currentIndex().isValid() ? currentIndex().row() : 0);
}

void CardGridView::focusOutEvent(QFocusEvent* event) {
    QListView::focusOutEvent(event);
    viewport()->update();
}

void CardGridView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    if (!hasFocus() || !currentIndex().isValid()) return;
    // A ring just outside the card, in the text colour, as plain as a field's focus.
    const QRectF card = QRectF(visualRect(currentIndex())) - cardInCell_;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(card.adjusted(-2, -2, 2, 2), cardRadius_ + 2, cardRadius_ + 2);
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
