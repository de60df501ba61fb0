/*
 * Shows report rows as painted cards in a list, in one column or a grid of two. setRows() copies
 * each row into the roles of a model item, and the delegate reads those roles back when it paints.
 * Whenever the viewport is resized or the grid is allowed or forbidden, placeCells() works out the
 * columns, hands the cell size to the delegate and lays the list out again. View and delegate thus
 * share the column count and cell width, and the view is the one that sets them.
 */
#include "features/sales/presentation/reports/report_rows_view.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include "features/sales/presentation/reports/list_view_cells.h"
#include "shared/app_label.h"
#include "shared/layout_start_text.h"

namespace {

// A cell is the card plus the gap below it: 96 + 10 = 106 px in one column, 118 + 12 = 130 in the
// grid.
constexpr int kRowHeight = 96;
constexpr int kGap = 10;
constexpr int kGridCardHeight = 118;
constexpr int kGridGap = 12;

// Paints one card per row. Its public fields are set by the view through a cast of itemDelegate(),
// and it keeps nothing about single rows.
class ReportRowDelegate : public QStyledItemDelegate {
public:
    ReportRowDelegate(const AppTheme& theme, QObject* parent)
        : QStyledItemDelegate(parent), theme_(theme) {}
    QIcon icon, refundedIcon;
    QString badge;
    // Holds until the first placeCells() call brings the real width.
    int cellWidth = 400;
    int columns = 1;

    int gap() const { return columns == 2 ? kGridGap : kGap; }
    int cardHeight() const { return columns == 2 ? kGridCardHeight : kRowHeight; }
    // The arguments are ignored because every cell has the same size; placeCells() relies on this
    // when it passes empty ones.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {cellWidth, cardHeight() + gap()};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const AppTheme& theme = theme_;
        const AppColorScheme& c = theme.colorScheme;
        const bool refunded = index.data(ReportRowsView::refundedRole).toBool();
        const QColor accent = refunded ? c.error : c.primary;
        // Two columns share the gap between them; the second is the one right of the middle.
        const QRect cell(option.rect.topLeft(), QSize(cellWidth, cardHeight() + gap()));
        // The column is told from the position on screen: with cells of 491 px the left edges lie
        // near 0 and 491, well to either side of the limit of 245.
        const bool secondColumn = columns == 2 && option.rect.left() >= cellWidth / 2;
        const int half = columns == 2 ? gap() / 2 : 0;
        // Each card gives up half the gap on its inner side: with 491 px cells the first spans 0
        // to 485 and the second 497 to 982, equally wide and 12 apart. The half pixel inset
        // centres the 1 px outline on whole pixels.
        const QRectF card =
            QRectF(cell.adjusted(secondColumn ? half : 0, 0, secondColumn ? 0 : -half, -gap()))
                .adjusted(0.5, 0.5, -0.5, -0.5);
        const Qt::LayoutDirection direction = option.direction;
        // Laid out from the left, then mirrored inside the card for a right-to-left page: the
        // strip and the icon tile at the right, the amount and badge at the left.
        const auto place = [&card, direction](const QRectF& r) {
            if (direction != Qt::RightToLeft) return r;
            // In a card from 0 to 400 a strip at 0 to 4 lands at 396 to 400.
            return QRectF(card.left() + card.right() - r.right(), r.top(), r.width(), r.height());
        };
        const auto startFlags = [direction](const QString& text) {
            return layoutAlignedTextFlags(direction, text, Qt::AlignLeading | Qt::AlignVCenter);
        };
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(card, 12, 12);
        QColor fill = c.surfaceContainerLow;
        if (refunded)
            fill = QColor::fromRgbF(c.error.redF(), c.error.greenF(), c.error.blueF(), 0.08);
        p->fillPath(shape, fill);
        p->setPen(QPen(c.outlineVariant, 1));
        p->drawPath(shape);
        // The clip makes the square strip follow the card's rounded corners, and it is lifted
        // again before the rest is drawn.
        p->setClipPath(shape);
        p->fillRect(place(QRectF(card.left(), card.top(), 4, card.height())), accent);
        p->setClipping(false);
        // The offset uses the one-column height in both layouts, so the tile starts 27 px below
        // the card's top in the taller grid card too, level with the text lines.
        const QRectF tile =
            place(QRectF(card.left() + 16, card.top() + (kRowHeight - 42) / 2, 42, 42));
        QPainterPath tileShape;
        tileShape.addRoundedRect(tile, 10, 10);
        p->fillPath(tileShape,
                    QColor::fromRgbF(accent.redF(), accent.greenF(), accent.blueF(), 0.12));
        (refunded ? refundedIcon : icon)
            .paint(p, tile.adjusted(10, 10, -10, -10).toRect(), Qt::AlignCenter);

        // Text starts 70 px into the card, past the margin, the tile and the space after it.
        const double left = card.left() + 16 + 42 + 12;
        const double right = card.right() - 14;
        QFont titleFont = fontOf(theme.textTheme.titleSmall, true);
        QFont amountFont = fontOf(theme.textTheme.titleMedium, true);
        QFont small = fontOf(theme.textTheme.bodySmall);
        const QString amount = index.data(ReportRowsView::amountRole).toString();
        double amountLeft = right - QFontMetricsF(amountFont).horizontalAdvance(amount);
        double y = card.top() + 12;
        if (refunded) {
            const double w = QFontMetricsF(small).horizontalAdvance(badge) + 12;
            const QRectF pill = place(QRectF(right - w, y + 2, w, 18));
            p->setPen(QPen(c.error, 1));
            p->drawRoundedRect(pill, 9, 9);
            p->setFont(small);
            p->drawText(pill, Qt::AlignCenter, badge);
            amountLeft -= w + 8;
        }
        p->setFont(amountFont);
        p->setPen(accent);
        p->drawText(place(QRectF(amountLeft, y, right - amountLeft, 24)), Qt::AlignCenter, amount);
        p->setFont(titleFont);
        p->setPen(c.onSurface);
        // The title is cut 8 px short of the amount's area, and the width given for it never falls
        // below 20 px, however narrow the card.
        const QString title = QFontMetrics(titleFont).elidedText(
            index.data(ReportRowsView::titleRole).toString(), Qt::ElideRight,
            int(std::max(20.0, amountLeft - left - 8)));
        p->drawText(place(QRectF(left, y, amountLeft - left, 24)), startFlags(title), title);
        p->setFont(small);
        p->setPen(c.onSurfaceVariant);
        const QString detail = index.data(ReportRowsView::detailRole).toString();
        // Detail takes 40 to 60 px below the card's top and tags 62 to 82, so both lie within the
        // 96 px card.
        p->drawText(place(QRectF(left, y + 28, right - left, 20)), startFlags(detail), detail);
        const QString tags = index.data(ReportRowsView::tagsRole).toString();
        p->drawText(place(QRectF(left, y + 50, right - left, 20)), startFlags(tags), tags);
        // The painter is shared by all rows, so pen, font and render hints must not carry over.
        p->restore();
    }

private:
    // A copy, so the delegate does not depend on how long the caller keeps its theme.
    AppTheme theme_;
};

}  // namespace

ReportRowsView::ReportRowsView(const AppTheme& theme, QWidget* parent) : QListView(parent) {
    setObjectName(QStringLiteral("reportRows"));
    model_ = new QStandardItemModel(this);
    // The model has to be set before setListScrollsWithPage() at the end, which connects to it to
    // follow the row count.
    setModel(model_);
    setItemDelegate(new ReportRowDelegate(theme, this));
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->setAutoFillBackground(false);
    viewport()->installEventFilter(this);
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (tappable_) emit rowTapped(index.data(keyRole).toString());
    });
    // Until the frame puts it beside a filter pane, it sits in the page's one column.
    setListScrollsWithPage(this, true);
}

void ReportRowsView::setLook(const QIcon& icon, const QIcon& refundedIcon, const QString& badge) {
    // The cast is unchecked, so the view must keep the delegate given in the constructor. A
    // repaint is enough, as the look does not affect the cell size.
    auto* d = static_cast<ReportRowDelegate*>(itemDelegate());
    d->icon = icon;
    d->refundedIcon = refundedIcon;
    d->badge = badge;
    viewport()->update();
}

void ReportRowsView::setRows(const std::vector<ReportRow>& rows) {
    const int keep = verticalScrollBar()->value();
    // Surplus rows are dropped and new ones start without an item, which the loop creates; items
    // already there are refilled, so the model is not reset. An empty list leaves no rows.
    model_->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        const ReportRow& r = rows[size_t(i)];
        QStandardItem* item = model_->item(i);
        if (!item) {
            item = new QStandardItem;
            model_->setItem(i, item);
        }
        item->setData(r.key, keyRole);
        item->setData(r.title, titleRole);
        item->setData(r.amount, amountRole);
        item->setData(r.detail, detailRole);
        item->setData(r.tags, tagsRole);
        item->setData(r.refunded, refundedRole);
    }
    // The scroll bar clamps the value if the list has become too short for it.
    verticalScrollBar()->setValue(keep);
}

void ReportRowsView::setGridAllowed(bool allowed) {
    if (allowed == gridAllowed_) return;
    gridAllowed_ = allowed;
    // Above the filter pane the rows scroll with the page.
    setListScrollsWithPage(this, !allowed);
    // The viewport may keep its size here, so no resize event can be counted on to place the
    // cells. This comes after the mode switch, so that a list scrolling with the page gets its
    // height from the new cells.
    placeCells();
}

bool ReportRowsView::eventFilter(QObject* watched, QEvent* event) {
    // The cells follow the viewport, which a scroll bar coming or going narrows on its own.
    if (watched == viewport() && event->type() == QEvent::Resize) placeCells();
    return QListView::eventFilter(watched, event);
}

// The count goes by the width of the view and not of its viewport, so a scroll bar appearing
// cannot flip it: 820 px gives two columns, 819 one. The delegate is updated before the layout,
// which asks it for the size.
void ReportRowsView::placeCells() {
    columns_ = gridAllowed_ && width() >= kGridWidth ? 2 : 1;
    auto* d = static_cast<ReportRowDelegate*>(itemDelegate());
    d->columns = columns_;
    d->cellWidth = listCellWidth(this, columns_);
    layOutListCells(this, columns_, d->sizeHint({}, {}));
}

int ReportRowsView::rowCount() const { return model_->rowCount(); }

QString ReportRowsView::rowText(int row, Role role) const {
    // A row out of range gives an invalid index and so an empty text.
    return model_->index(row, 0).data(role).toString();
}
