/*
 * Lays out, paints and hit-tests one product card. cardLayout is the one source of geometry: paint
 * draws into its rectangles and partAt tests a point against them, so a click lands on what is
 * seen as long as both get the same cell, font, direction, name and quantity. paint reads the
 * product, its picked units and whether one more may be added from the model on each call, so the
 * delegate keeps no state per row. Sides that depend on the reading direction go through leading
 * and trailing.
 */
#include "features/restaurant/presentation/order_menu_item_delegate.h"

#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "core/utils/money_format.h"
#include "features/products/domain/product_grid_model.h"
#include "shared/app_icon.h"
#include "shared/category_icon.h"
#include "shared/elided_lines_label.h"
#include "shared/layout_start_text.h"
#include "shared/product_image_tile.h"

namespace {

// Card metrics: kStep is the side of the square minus and plus buttons, kBadge the badge's height
// and its least width.
constexpr qreal kPadding = 10;
constexpr qreal kGap = 6;
constexpr qreal kStep = 30;
constexpr qreal kBadge = 24;

// The leading `width` of `row`: its left in a left-to-right layout, its right else.
QRectF leading(const QRectF& row, qreal width, Qt::LayoutDirection direction) {
    return direction == Qt::RightToLeft
               ? QRectF(row.right() - width, row.top(), width, row.height())
               : QRectF(row.left(), row.top(), width, row.height());
}

// Asks leading for the opposite direction, so the two sides mirror each other: in a row from 0 to
// 100, a width of 30 gives 70 to 100 left-to-right and 0 to 30 right-to-left.
QRectF trailing(const QRectF& row, qreal width, Qt::LayoutDirection direction) {
    return leading(row, width, direction == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
}

// Used both to measure the badge and to draw it; with two different fonts a number could outgrow
// its badge.
QFont badgeFont(const QFont& base) {
    QFont font = base;
    font.setBold(true);
    return font;
}

}  // namespace

// Stacks the parts from the top down, each placed from the bottom of the one before. A 200 by 260
// cell at the origin gives a card of 186 by 246 at x 7 and, inside the padding, an area of 166 by
// 226 at (17, 10).
OrderMenuItemDelegate::CardLayout OrderMenuItemDelegate::cardLayout(const QRect& cell,
                                                                    const QFont& base,
                                                                    Qt::LayoutDirection direction,
                                                                    const QString& name,
                                                                    int64_t quantity) const {
    const AppTextTheme& text = theme_.textTheme;
    CardLayout out;
    // The gap between cards lies half at either side of a cell and wholly below it.
    out.card = QRectF(cell).adjusted(kSpacing / 2.0, 0, -kSpacing / 2.0, -kSpacing);
    const QRectF inner = out.card.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const QFont nameFont = text.titleSmall.font(base);
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF priceMetrics(text.bodyMedium.font(base));
    // One line is reserved even when fitLines returns none.
    out.nameLines =
        std::max<int>(1, int(ElidedLinesLabel::fitLines(name, nameFont, inner.width(), 2).size()));
    const qreal nameHeight = nameMetrics.lineSpacing() * out.nameLines;
    // The height of all that lies under the image. With two name lines of 20 and a price of 20 it
    // is 18 + 40 + 20 + 30 = 108, which leaves the image 118 of an inner height of 226.
    const qreal below = kGap + nameHeight + kGap + priceMetrics.height() + kGap + kStep;
    out.imageBox = QRectF(inner.left(), inner.top(), inner.width(),
                          std::max<qreal>(40, inner.height() - below));
    out.name = QRectF(inner.left(), out.imageBox.bottom() + kGap, inner.width(), nameHeight);
    out.price =
        QRectF(inner.left(), out.name.bottom() + kGap, inner.width(), priceMetrics.height());
    const QRectF steps(inner.left(), out.price.bottom() + kGap, inner.width(), kStep);
    out.minus = leading(steps, kStep, direction);
    out.plus = trailing(steps, kStep, direction);
    // The units get the room between the two buttons: 106 of an inner width of 166.
    out.quantity = steps.adjusted(kStep, 0, -kStep, 0);
    if (quantity > 0) {
        const QFontMetricsF badgeMetrics(badgeFont(base));
        // Leaves 6 at each side of the digits: digits 18 wide give a badge of 30, while digits 8
        // wide stay at the minimum of 24.
        const qreal width =
            std::max(kBadge, badgeMetrics.horizontalAdvance(QString::number(quantity)) + 12);
        out.badge =
            trailing(QRectF(out.imageBox.left(), out.imageBox.top(), out.imageBox.width(), kBadge),
                     width, direction);
    }
    return out;
}

OrderMenuItemDelegate::Part OrderMenuItemDelegate::partAt(const QRect& cell, const QPoint& at,
                                                          const QFont& base,
                                                          Qt::LayoutDirection direction,
                                                          const QString& name,
                                                          int64_t quantity) const {
    const CardLayout layout = cardLayout(cell, base, direction, name, quantity);
    // A button is reported whether or not its step is possible, so the caller has to check that.
    // Any point outside both buttons counts as the card, including the units between them.
    if (layout.minus.contains(at)) return Part::minus;
    if (layout.plus.contains(at)) return Part::plus;
    return Part::card;
}

void OrderMenuItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    // The cast is unchecked, so the view must show a ProductGridModel directly; an index from a
    // proxy model would be undefined behaviour.
    const auto* model = static_cast<const ProductGridModel*>(index.model());
    const ProductEntity& product = model->productAt(index.row());
    const int64_t quantity = model->quantityOf(product);
    const bool canAdd = model->canAdd(product);
    const AppColorScheme& c = theme_.colorScheme;
    const AppTextTheme& text = theme_.textTheme;
    const Qt::LayoutDirection direction = option.direction;
    const CardLayout layout =
        cardLayout(option.rect, option.font, direction, product.name, quantity);
    const bool picked = quantity > 0;

    // The view goes on using this painter for other cells, so the pen, brush, font and hint set
    // below are undone at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal border = picked ? 2 : 1;
    painter->setPen(QPen(picked ? c.primary : c.outlineVariant, border));
    painter->setBrush(picked ? c.primaryContainer : c.surfaceContainerLow);
    // A stroke is centred on its path, so the rectangle is pulled in by half the pen, 1 when
    // picked and 0.5 otherwise, to keep the whole border inside the card.
    painter->drawRoundedRect(layout.card.adjusted(border / 2, border / 2, -border / 2, -border / 2),
                             14, 14);

    QPainterPath clip;
    clip.addRoundedRect(layout.imageBox, 10, 10);
    painter->fillPath(clip, c.surfaceContainerHigh);
    paintProductImageTile(*painter, layout.imageBox, product.image,
                          categoryAppIcon(model->iconKeyFor(product)), withOpacity(c.primary, 0.7));
    // Drawn after the image so that it lies on top. The radius of 12 makes a circle at a width of
    // 24 and a pill beyond it.
    if (picked) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(c.primary);
        painter->drawRoundedRect(layout.badge, kBadge / 2, kBadge / 2);
        painter->setFont(badgeFont(option.font));
        painter->setPen(c.onPrimary);
        painter->drawText(layout.badge, Qt::AlignCenter, QString::number(quantity));
    }

    const QFont nameFont = text.titleSmall.font(option.font);
    const QFontMetricsF nameMetrics(nameFont);
    painter->setFont(nameFont);
    painter->setPen(c.onSurface);
    qreal y = layout.name.top();
    // Takes the same text, font, width and limit as cardLayout, so the lines fit the height
    // reserved there. Drawing them one by one lets the flags be chosen for each line's own text.
    for (const QString& line :
         ElidedLinesLabel::fitLines(product.name, nameFont, layout.name.width(), 2)) {
        const QRectF lineRect(layout.name.left(), y, layout.name.width(),
                              nameMetrics.lineSpacing());
        painter->drawText(
            lineRect, layoutAlignedTextFlags(direction, line, Qt::AlignLeading | Qt::AlignVCenter),
            line);
        y += nameMetrics.lineSpacing();
    }

    const QFont priceFont = text.bodyMedium.font(option.font);
    painter->setFont(priceFont);
    painter->setPen(c.primary);
    const QString price = QFontMetricsF(priceFont).elidedText(
        formatMoney(model->currency(), product.price), Qt::ElideRight, layout.price.width());
    painter->drawText(layout.price,
                      layoutAlignedTextFlags(direction, price, Qt::AlignLeading | Qt::AlignVCenter),
                      price);

    // The steps as the register's cart draws them: filled for +, tonal for -, and a faint
    // ground with a greyed glyph while a step is not possible.
    const QColor faint = withOpacity(c.onSurface, 0.12);
    const QColor greyed = withOpacity(c.onSurface, 0.38);
    // The 18 by 18 glyph is centred, which leaves 6 on each side of a 30 wide button.
    const auto step = [&](const QRectF& rect, bool enabled, bool filled, AppIcon glyph) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(enabled ? (filled ? c.primary : c.primaryContainer) : faint);
        painter->drawRoundedRect(rect, 8, 8);
        const QRectF icon(rect.center().x() - 9, rect.center().y() - 9, 18, 18);
        paintAppIcon(*painter, icon, glyph,
                     enabled ? (filled ? c.onPrimary : c.onPrimaryContainer) : greyed);
    };
    // The two steps are enabled independently: minus by the picked units, plus by the model's
    // canAdd.
    step(layout.minus, quantity != 0, false, AppIcon::remove);
    step(layout.plus, canAdd, true, AppIcon::add);
    painter->setFont(text.titleSmall.font(option.font));
    painter->setPen(c.onSurface);
    painter->drawText(layout.quantity, Qt::AlignCenter, QString::number(quantity));
    painter->restore();
}

QSize OrderMenuItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                      const QModelIndex&) const {
    // A list view's grid decides the size. The cast gives null for another kind of widget or for
    // none, and the fixed size applies.
    if (const auto* view = qobject_cast<const QListView*>(option.widget)) return view->gridSize();
    return QSize(160, 220);
}
