/*
 * Lays out a model's rows in grid lines and gives widgets to the lines near the visible part.
 * relayout() measures the rows into lineTops_ and lineHeights_, fixes the list's own height from
 * them and ends in placeRows(), which moves widgets between shown_ and spare_. Changes to the
 * model, columns, spacing or width go through relayout(); a scroll step runs placeRows() alone, on
 * the stored lines. Both return at once while placing_ is set. setRowWidgets() and setShape()
 * trigger no layout, so they come before setModel().
 */
#include "shared/lazy_row_list.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>
#include <algorithm>

namespace {
// Rows made beyond the edges of what is in sight, so a short scroll shows made rows.
constexpr int kMargin = 400;
}  // namespace

LazyRowList::LazyRowList(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LazyRowList::setModel(QAbstractItemModel* model) {
    if (model_ != nullptr) disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    connect(model, &QAbstractItemModel::modelReset, this, [this] { relayout(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { relayout(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { relayout(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { relayout(); });
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { relayout(); });
    relayout();
}

void LazyRowList::setRowWidgets(Make make, Bind bind) {
    make_ = std::move(make);
    bind_ = std::move(bind);
}

void LazyRowList::setShape(Shape shape) { shape_ = std::move(shape); }

void LazyRowList::setColumns(int columns) {
    columns = std::max(1, columns);
    if (columns == columns_) return;
    columns_ = columns;
    relayout();
}

void LazyRowList::setSpacing(int horizontal, int vertical) {
    if (horizontal == hSpacing_ && vertical == vSpacing_) return;
    hSpacing_ = horizontal;
    vSpacing_ = vertical;
    relayout();
}

void LazyRowList::setRowHeight(int height) {
    if (height == fixedHeight_) return;
    fixedHeight_ = height;
    relayout();
}

// A fixed height wins, then the height kept for the shape, then a measurement. The kept heights
// hold for one width and one state of the model, so relayout() clears them first.
int LazyRowList::measure(int row, int width) {
    if (fixedHeight_ > 0) return fixedHeight_;
    const QString key = shape_ ? shape_(row) : QString();
    if (shape_) {
        auto found = shapeHeights_.constFind(key);
        if (found != shapeHeights_.constEnd()) return *found;
    }
    if (prototype_ == nullptr) {
        prototype_ = make_(this);
        prototype_->hide();
    }
    bind_(prototype_, row);
    prototype_->ensurePolished();
    const int wanted = prototype_->hasHeightForWidth() ? prototype_->heightForWidth(width)
                                                       : prototype_->sizeHint().height();
    // A size hint need not heed limits set on the widget: a hint of 52 with a minimum height of 60
    // gives 60.
    const int height = std::clamp(wanted, prototype_->minimumHeight(), prototype_->maximumHeight());
    if (shape_) shapeHeights_.insert(key, height);
    return height;
}

void LazyRowList::relayout() {
    if (placing_) return;
    shapeHeights_.clear();
    lineTops_.clear();
    lineHeights_.clear();
    const int rows = model_ != nullptr ? model_->rowCount() : 0;
    const int cell = (width() - hSpacing_ * (columns_ - 1)) / columns_;
    laidOutWidth_ = width();
    const QMargins margins = contentsMargins();
    int top = margins.top();
    if (make_ && bind_) {
        for (int first = 0; first < rows; first += columns_) {
            int height = 0;
            for (int row = first; row < std::min(rows, first + columns_); ++row) {
                height = std::max(height, measure(row, std::max(cell, 1)));
            }
            // The gap goes between lines, not before the first: without margins, a spacing of 10
            // and heights of 40 and 60 give tops of 0 and 50 and a list 110 high.
            if (!lineTops_.empty()) top += vSpacing_;
            lineTops_.push_back(top);
            lineHeights_.push_back(height);
            top += height;
        }
    }
    // setFixedHeight() can deliver a resize event at once, which would call back into the layout
    // before it is finished; placing_ makes that call return.
    placing_ = true;
    setFixedHeight(lineTops_.empty() ? 0 : top + margins.bottom());
    placing_ = false;
    followScrollArea();
    placeRows();
}

// The band is in the list's own coordinates: scrolled by 1000 in a viewport 600 high, it starts at
// y 600 and is 1400 high, cut to the list's bounds. Without a scroll area the whole list counts as
// in sight. An empty QRect has a bottom of -1, so placeRows() then wants no line.
QRect LazyRowList::sight() const {
    for (QWidget* up = parentWidget(); up != nullptr; up = up->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(up);
        if (area == nullptr) continue;
        QWidget* viewport = area->viewport();
        // Still being put into its scroll area: nothing is in sight yet.
        if (!viewport->isAncestorOf(this)) return QRect();
        const QRect seen(mapFrom(viewport, QPoint(0, 0)), viewport->size());
        return seen.adjusted(0, -kMargin, 0, kMargin).intersected(rect());
    }
    return rect();
}

void LazyRowList::followScrollArea() {
    for (QWidget* up = parentWidget(); up != nullptr; up = up->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(up);
        if (area == nullptr || !area->viewport()->isAncestorOf(this)) continue;
        QScrollBar* bar = area->verticalScrollBar();
        if (bar == followed_) return;
        if (followed_ != nullptr) disconnect(followed_, nullptr, this, nullptr);
        followed_ = bar;
        connect(bar, &QScrollBar::valueChanged, this, [this] { placeRows(); });
        return;
    }
}

void LazyRowList::placeRows() {
    if (placing_ || !make_ || !bind_) return;
    placing_ = true;
    const int rows = model_ != nullptr ? model_->rowCount() : 0;
    const QRect seen = sight();
    const int cell = (width() - hSpacing_ * (columns_ - 1)) / columns_;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The lines that cross what is in sight.
    auto firstLine = std::upper_bound(lineTops_.begin(), lineTops_.end(), seen.top());
    int line = std::max(0, int(firstLine - lineTops_.begin()) - 1);
    QHash<QString, QWidget*> next;
    QList<std::pair<int, QString>> wanted;
    for (; line < int(lineTops_.size()) && lineTops_[size_t(line)] <= seen.bottom(); ++line) {
        for (int c = 0; c < columns_; ++c) {
            const int row = line * columns_ + c;
            if (row >= rows) break;
            wanted.append({row, model_->index(row, 0).data(RowsModel<int>::kKeyRole).toString()});
        }
    }
    // Widgets of rows that stay in sight keep their row; the others go spare.
    for (const auto& [row, key] : wanted) {
        // take() removes the wanted keys from shown_, so what is left there has gone out of sight.
        // Keys must differ between rows: two wanted rows with one key share a widget, which ends
        // up at the later row.
        if (QWidget* widget = shown_.take(key)) next.insert(key, widget);
    }
    for (QWidget* widget : std::as_const(shown_)) {
        widget->hide();
        spare_ << widget;
    }
    shown_.clear();
    for (const auto& [row, key] : wanted) {
        QWidget* widget = next.value(key);
        if (widget == nullptr) {
            widget = spare_.isEmpty() ? make_(this) : spare_.takeLast();
            next.insert(key, widget);
        }
        // Kept widgets are bound again on each placement, and a spare one still carries its former
        // row, so bind_ has to be cheap and set all that differs between rows.
        bind_(widget, row);
        const int lineIndex = row / columns_;
        const int column = row % columns_;
        const int x = column * (cell + hSpacing_);
        // Mirrored, with a width of 320, cells of 100 and gaps of 10, column 0 sits at x 220 and
        // column 2 at x 0.
        const QRect place(rtl ? width() - x - cell : x, lineTops_[size_t(lineIndex)], cell,
                          columns_ > 1 || fixedHeight_ > 0 ? lineHeights_[size_t(lineIndex)]
                                                           : measure(row, cell));
        widget->setGeometry(place);
        widget->show();
        // Handed-over widgets would otherwise keep the order they were made in; assistive
        // technology reads the children in their stacking order, which is to be the rows'.
        widget->raise();
    }
    shown_ = std::move(next);
    placing_ = false;
}

QList<QWidget*> LazyRowList::rowWidgets() const {
    QList<QWidget*> out(shown_.begin(), shown_.end());
    // Row order: by line, then from the start edge (the right one when mirrored).
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    std::sort(out.begin(), out.end(), [rtl](QWidget* a, QWidget* b) {
        if (a->y() != b->y()) return a->y() < b->y();
        return rtl ? a->x() > b->x() : a->x() < b->x();
    });
    return out;
}

QWidget* LazyRowList::widgetFor(const QString& key) const { return shown_.value(key); }

void LazyRowList::scrollToRow(int row) {
    // The scroll range follows our height only once the pending layouts are done.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const int line = row / columns_;
    if (line < 0 || line >= int(lineTops_.size())) return;
    if (followed_ != nullptr) {
        for (QWidget* up = parentWidget(); up != nullptr; up = up->parentWidget()) {
            auto* area = qobject_cast<QAbstractScrollArea*>(up);
            if (area != nullptr && area->viewport()->isAncestorOf(this)) {
                // The line's offset from the viewport's top is how far the bar must move: from
                // 300, with the line at 450, it goes to 750, or to its maximum if that is less.
                const QPoint inArea = mapTo(area->viewport(), QPoint(0, lineTops_[size_t(line)]));
                followed_->setValue(followed_->value() + inArea.y());
                break;
            }
        }
    }
    placeRows();
}

void LazyRowList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (width() != laidOutWidth_) {
        relayout();
    } else {
        placeRows();
    }
}

void LazyRowList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // An ancestor may have been put into a scroll area since the last layout, which sends this
    // widget no ParentChange, so the bar is looked up again on show.
    followScrollArea();
    placeRows();
}

bool LazyRowList::event(QEvent* event) {
    if (event->type() == QEvent::LayoutDirectionChange) placeRows();
    if (event->type() == QEvent::ParentChange) followScrollArea();
    return QWidget::event(event);
}
