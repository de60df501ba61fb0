/*
 * Lays items out in rows, with arrange as the one place that computes positions. heightForWidth
 * runs it as a dry run to learn the height, and setGeometry runs it again to move the items, so
 * measured and real layout agree. The wrapping flag also decides how the size hints are worked
 * out.
 */
#include "shared/flow_layout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), gap_(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::setWrapping(bool wrapping) {
    wrapping_ = wrapping;
    invalidate();
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::minimumSize() const {
    // minimumSize and sizeHint hand over to each other under opposite states of the flag, so they
    // cannot loop.
    if (!wrapping_) return sizeHint();
    QSize size;
    for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    if (wrapping_) return minimumSize();
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        // The gap is added only once there is width before it, so n items get n - 1 gaps.
        width += item->sizeHint().width() + (width > 0 ? gap_ : 0);
        height = qMax(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const bool rtl =
        parentWidget() != nullptr && parentWidget()->layoutDirection() == Qt::RightToLeft;
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const QSize size = item->sizeHint();
        // right() is the last pixel inside, hence the + 1: two 46 px items with a gap of 8 fill
        // 100 px exactly and stay together. The first test keeps an item wider than the area from
        // leaving an empty row.
        if (wrapping_ && x > area.x() && x + size.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + gap_;
            rowHeight = 0;
        }
        if (apply) {
            QRect place(QPoint(x, y), size);
            // Mirrors within the area: from 0 to 99, an item at 0 to 29 moves to 70 to 99.
            if (rtl) place.moveLeft(area.x() + area.right() - place.right());
            item->setGeometry(place);
        }
        x += size.width() + gap_;
        rowHeight = qMax(rowHeight, size.height());
    }
    const QMargins m = contentsMargins();
    return y + rowHeight - rect.y() + m.bottom();
}
