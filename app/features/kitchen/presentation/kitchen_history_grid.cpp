/*
 * Lays the orders out as a grid of card rectangles and paints the ones the exposed area touches.
 * relayout() measures each card through the delegate, stores its rectangle in unscrolled
 * coordinates and sets the scroll range; it runs again after a model reset, a resize, or a change
 * of layout direction or row compactness. Scrolling leaves the rectangles alone: painting and
 * cardRect() subtract the scroll bar's value from them.
 */
#include "features/kitchen/presentation/kitchen_history_grid.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <algorithm>

#include "features/kitchen/presentation/kitchen_display_layout.h"
#include "features/kitchen/presentation/kitchen_history_card.h"
#include "features/kitchen/presentation/kitchen_history_model.h"

namespace {
constexpr int kMargin = 16;
constexpr int kGap = 16;
}  // namespace

KitchenHistoryGrid::KitchenHistoryGrid(const AppTheme& theme, QWidget* parent)
    : QAbstractScrollArea(parent),
      model_(new KitchenHistoryModel(this)),
      delegate_(new KitchenHistoryCardDelegate(theme, this)) {
    setObjectName(QStringLiteral("kitchenHistoryGrid"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(24);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { relayout(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        QScrollBar* bar = verticalScrollBar();
        // With a maximum of 1000 and a page of 600 this holds from 700 on, and the signal repeats
        // at each further change of the value there. A maximum of 0 means there is nothing to
        // scroll.
        if (bar->maximum() > 0 && value >= bar->maximum() - bar->pageStep() / 2)
            emit scrolledToEnd();
    });
}

void KitchenHistoryGrid::setCompactRows(bool compact) {
    if (compact == delegate_->compactRows()) return;
    delegate_->setCompactRows(compact);
    relayout();
}

QRect KitchenHistoryGrid::cardRect(int row) const {
    if (row < 0 || row >= int(cards_.size())) return {};
    return cards_[size_t(row)].translated(0, -verticalScrollBar()->value());
}

void KitchenHistoryGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void KitchenHistoryGrid::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) relayout();
}

void KitchenHistoryGrid::scrollContentsBy(int, int) { viewport()->update(); }

// Rows of equal-width cards 16 apart inside a 16 margin; a row is as tall as its tallest card.
void KitchenHistoryGrid::relayout() {
    const int width = viewport()->width();
    columns_ = kitchenCardColumns(width);
    const int cardWidth = kitchenCardWidth(width);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int rows = model_->rowCount();
    cards_.assign(size_t(rows), QRect());
    int top = kMargin;
    // The step needs at least one column, or the loop would not end.
    for (int first = 0; first < rows; first += columns_) {
        int tallest = 0;
        for (int column = 0; column < columns_ && first + column < rows; ++column) {
            const int height = delegate_->cardHeight(model_->order(first + column), cardWidth);
            const int offset = kMargin + column * (cardWidth + kGap);
            // Right to left, the offset counts from the right edge: at width 1000 with cards of
            // 476, the second column's offset is 508, so left is 508, or 16 when mirrored.
            const int left = rtl ? width - offset - cardWidth : offset;
            cards_[size_t(first + column)] = QRect(left, top, cardWidth, height);
            tallest = std::max(tallest, height);
        }
        top += tallest + kGap;
    }
    // After the last row, top is one gap too far; that gap gives way to the bottom margin.
    const int total = rows > 0 ? top - kGap + kMargin : 0;
    QScrollBar* bar = verticalScrollBar();
    // The page step goes before the range: a shorter range can move the value, and the
    // valueChanged handler reads the step.
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, total - viewport()->height()));
    viewport()->update();
}

void KitchenHistoryGrid::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const int offset = verticalScrollBar()->value();
    const QRect sight = event->rect().translated(0, offset);
    QStyleOptionViewItem option;
    option.initFrom(viewport());
    option.direction = layoutDirection();
    // The cards go down the grid row by row: past the first below the sight, none shows.
    for (size_t row = 0; row < cards_.size(); ++row) {
        const QRect& card = cards_[row];
        if (card.top() > sight.bottom()) break;
        // A short card can end above the sight while a taller neighbour in its row still shows, so
        // the search goes on.
        if (!card.intersects(sight)) continue;
        option.rect = card.translated(0, -offset);
        delegate_->paint(&painter, option, model_->index(int(row)));
    }
}
