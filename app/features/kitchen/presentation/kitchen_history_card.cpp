/*
 * Draws a served order as a card straight onto the view, without a widget for it. geometry()
 * places every part of the card, and both the height given to the view and the painting come from
 * it, so the two agree as long as the width, compactRows_ and the fonts are the same. A new part
 * of the card therefore needs its room in geometry() and its drawing in paint().
 */
#include "features/kitchen/presentation/kitchen_history_card.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "shared/app_label.h"
#include "shared/kitchen_status_badge.h"
#include "shared/layout_start_text.h"

namespace {

// Cards narrower than this put the chips on lines of their own, under the title and time.
constexpr int kCompactCard = 480;
constexpr int kPadding = 16;
constexpr int kChipGap = 6;

// The cast is unchecked: the view's model must be a KitchenHistoryModel itself, as a proxy model
// in between would be misread.
const KitchenHistoryModel& modelOf(const QModelIndex& index) {
    return *static_cast<const KitchenHistoryModel*>(index.model());
}

// Swaps the distances to the left and right edges: within 0 to 399, a rect from 17 to 46 moves to
// 353 to 382. Null rects stand for parts the card lacks and are left alone.
void mirror(QRect& r, const QRect& within) {
    if (!r.isNull()) r.moveLeft(within.left() + within.right() - r.right());
}

}  // namespace

// The fonts are made once and kept, so texts are painted in the very fonts they were measured in.
KitchenHistoryCardDelegate::KitchenHistoryCardDelegate(const AppTheme& theme, QObject* parent)
    : QStyledItemDelegate(parent),
      theme_(theme),
      titleFont_(fontOf(theme.textTheme.titleMedium, true)),
      timeFont_(fontOf(theme.textTheme.bodySmall)),
      chipFont_(fontOf(theme.textTheme.labelMedium)),
      quantityFont_(fontOf(theme.textTheme.labelLarge, true)),
      nameFont_(fontOf(theme.textTheme.bodyLarge)),
      badgeFont_(fontOf(theme.textTheme.labelSmall, true)) {}

// Lays the card out from left to right, with y as the lower edge of what is placed so far. The
// card's height is therefore known only at the end. For a right-to-left layout the finished rects
// are then mirrored within the card, which changes no size and no vertical position.
KitchenHistoryCardGeometry KitchenHistoryCardDelegate::geometry(
    const KitchenHistoryModel::Order& order, QPoint topLeft, int width,
    Qt::LayoutDirection direction) const {
    KitchenHistoryCardGeometry g;
    g.compactHeader = width < kCompactCard;
    // The card's one-pixel border takes its room from the content, as a framed card's does.
    const int border = std::max(0, int(theme_.card.borderWidth + 0.5));
    const int left = topLeft.x() + border + kPadding;
    // A card 400 wide with a border of 1 has its content start 17 in and keeps 400 - 2 - 32 = 366
    // for it.
    const int inner = std::max(0, width - 2 * border - 2 * kPadding);
    int y = topLeft.y() + border + 12;

    const QFontMetrics titleFm(titleFont_), timeFm(timeFont_), chipFm(chipFont_);
    const QSize titleSize(titleFm.horizontalAdvance(order.title), titleFm.height());
    const QSize timeSize(timeFm.horizontalAdvance(order.time), timeFm.height());
    const int chipMax = g.compactHeader ? 210 : 260;
    const int chipHeight = 3 + std::max(14, chipFm.height()) + 3;
    // The chips flow in rows of the width they get, 6 apart both ways; the height they take.
    const auto flowChips = [&](int x0, int y0, int room) {
        int x = x0, rowTop = y0;
        for (const KitchenHistoryModel::Chip& chip : order.chips) {
            KitchenHistoryCardGeometry::Chip placed;
            // The icon, its gap and the padding take 36, so with a limit of 210 the text gets 170
            // and the chip comes to 206 at most.
            placed.shown = chipFm.elidedText(chip.text, Qt::ElideRight, chipMax - 40);
            const int w =
                std::min(chipMax, 8 + 14 + 4 + chipFm.horizontalAdvance(placed.shown) + 10);
            // The first chip of a row stays there even when it is wider than the room; wrapping it
            // would only leave an empty row above.
            if (x > x0 && x + w > x0 + room) {
                x = x0;
                rowTop += chipHeight + kChipGap;
            }
            placed.box = QRect(x, rowTop, w, chipHeight);
            placed.icon = QRect(x + 8, rowTop + (chipHeight - 14) / 2, 14, 14);
            placed.text = QRect(x + 8 + 14 + 4, rowTop, w - 8 - 14 - 4 - 10, chipHeight);
            g.chips.push_back(placed);
            x += w + kChipGap;
        }
        // From the top of the first row to the bottom of the last: two rows of 20 give 20 + 6 + 20
        // = 46.
        return order.chips.empty() ? 0 : rowTop + chipHeight - y0;
    };
    if (g.compactHeader) {
        const int line = std::max(titleSize.height(), timeSize.height());
        g.title = QRect(QPoint(left, y + (line - titleSize.height()) / 2), titleSize);
        g.time = QRect(QPoint(left + inner - timeSize.width(), y + (line - timeSize.height()) / 2),
                       timeSize);
        y += line;
        if (!order.chips.empty()) y += 8 + flowChips(left, y + 8, inner);
    } else {
        const int chipsLeft = left + titleSize.width() + 10;
        // The chips get what the title and time leave, less a gap of 10 on either side: 566 - 100
        // - 60 - 20 = 386. Where nothing is left the room is 0 and each chip takes a row.
        const int chipsRoom = std::max(0, inner - titleSize.width() - timeSize.width() - 20);
        const int chips = flowChips(chipsLeft, y, chipsRoom);
        const int line = std::max({titleSize.height(), timeSize.height(), chips});
        g.title = QRect(QPoint(left, y + (line - titleSize.height()) / 2), titleSize);
        g.time = QRect(QPoint(left + inner - timeSize.width(), y), timeSize);
        y += line;
    }
    y += 12;
    g.card = QRect(topLeft, QSize(width, 0));
    g.headerDivider = QRect(topLeft.x() + border, y, width - 2 * border, 1);
    y += 1;

    const QFontMetrics quantityFm(quantityFont_), nameFm(nameFont_), badgeFm(badgeFont_);
    const int square = compactRows_ ? 30 : 34;
    for (size_t i = 0; i < order.items.size(); ++i) {
        const KitchenHistoryModel::Item& item = order.items[i];
        KitchenHistoryCardGeometry::Item row;
        if (i > 0) {
            row.divider = QRect(topLeft.x() + border + 16, y, width - 2 * border - 16, 1);
            y += 1;
        }
        y += 10;
        const int badgeTextWidth = badgeFm.horizontalAdvance(item.status.label);
        const QSize badge = compactRows_ ? QSize(7 + badgeTextWidth + 7, 3 + badgeFm.height() + 3)
                                         : QSize(9 + 14 + 5 + badgeTextWidth + 9,
                                                 5 + std::max(14, badgeFm.height()) + 5);
        const int squareWidth = std::max(square, quantityFm.horizontalAdvance(item.quantity) + 8);
        // The name gets the rest of the row after the square, the badge and two gaps of 10, such
        // as 366 - 34 - 100 - 20 = 212; at least 1, so there is a width to wrap in.
        const int nameWidth = std::max(1, inner - squareWidth - badge.width() - 20);
        // The tall rect lets the name wrap over as many lines as it needs. Width, font and word
        // wrap must match those in paint, or long names would be cut or overlap the next row.
        const int nameHeight =
            nameFm.boundingRect(QRect(0, 0, nameWidth, 100000), Qt::TextWordWrap, item.name)
                .height();
        const int line = std::max({square, nameHeight, badge.height()});
        row.square = QRect(left, y + (line - square) / 2, squareWidth, square);
        row.name =
            QRect(left + squareWidth + 10, y + (line - nameHeight) / 2, nameWidth, nameHeight);
        row.badge =
            QRect(QPoint(left + inner - badge.width(), y + (line - badge.height()) / 2), badge);
        if (compactRows_) {
            row.badgeText = row.badge.adjusted(7, 3, -7, -3);
        } else {
            row.badgeIcon =
                QRect(row.badge.left() + 9, row.badge.top() + (badge.height() - 14) / 2, 14, 14);
            row.badgeText = row.badge.adjusted(9 + 14 + 5, 5, -9, -5);
        }
        y += line + 10;
        g.items.push_back(row);
    }
    g.card.setHeight(y + border - topLeft.y());

    if (direction == Qt::RightToLeft) {
        for (QRect* r : {&g.title, &g.time, &g.headerDivider}) mirror(*r, g.card);
        for (auto& chip : g.chips) {
            for (QRect* r : {&chip.box, &chip.icon, &chip.text}) mirror(*r, g.card);
        }
        for (auto& row : g.items) {
            for (QRect* r :
                 {&row.divider, &row.square, &row.name, &row.badge, &row.badgeIcon, &row.badgeText})
                mirror(*r, g.card);
        }
    }
    return g;
}

int KitchenHistoryCardDelegate::cardHeight(const KitchenHistoryModel::Order& order,
                                           int width) const {
    // Mirroring moves parts only sideways, so the height is the same in either direction.
    return geometry(order, QPoint(0, 0), width, Qt::LeftToRight).card.height();
}

QSize KitchenHistoryCardDelegate::sizeHint(const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const {
    const int width = option.rect.width();
    // Names and chips wrap by width, so the hint holds only for the width in option.rect.
    return {width, cardHeight(modelOf(index).order(index.row()), width)};
}

void KitchenHistoryCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    const KitchenHistoryModel::Order& order = modelOf(index).order(index.row());
    const Qt::LayoutDirection direction = option.direction;
    const KitchenHistoryCardGeometry g =
        geometry(order, option.rect.topLeft(), option.rect.width(), direction);
    const AppColorScheme& c = theme_.colorScheme;
    const auto textFlags = [direction](const QString& text, Qt::Alignment vertical) {
        return layoutAlignedTextFlags(direction, text, Qt::AlignLeading | vertical);
    };
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A pen draws half its width on either side of the path; moving the path in by that half keeps
    // the border inside the card.
    const qreal inset = theme_.card.borderWidth / 2;
    const QRectF card = QRectF(g.card).adjusted(inset, inset, -inset, -inset);
    painter->setPen(QPen(theme_.card.borderColor, theme_.card.borderWidth));
    painter->setBrush(theme_.card.color);
    painter->drawRoundedRect(card, theme_.card.radius, theme_.card.radius);

    painter->setPen(Qt::NoPen);
    painter->setBrush(c.surfaceContainerHigh);
    for (const auto& chip : g.chips) painter->drawRoundedRect(QRectF(chip.box), 12, 12);
    painter->setFont(chipFont_);
    painter->setPen(c.onSurfaceVariant);
    // geometry() adds one placed chip for each of the order's chips, in order, so one index serves
    // both lists. The text comes from the placed chip, as it may be shortened.
    for (size_t i = 0; i < g.chips.size(); ++i) {
        appIcon(order.chips[i].icon, c.onSurfaceVariant, 14).paint(painter, g.chips[i].icon);
        painter->drawText(g.chips[i].text, textFlags(g.chips[i].shown, Qt::AlignVCenter),
                          g.chips[i].shown);
    }
    painter->setFont(titleFont_);
    painter->setPen(c.onSurface);
    painter->drawText(g.title, textFlags(order.title, Qt::AlignVCenter), order.title);
    painter->setFont(timeFont_);
    painter->setPen(c.onSurfaceVariant);
    painter->drawText(g.time, textFlags(order.time, Qt::AlignTop), order.time);

    const QColor divider = theme_.divider.color;
    painter->fillRect(g.headerDivider, divider);
    for (size_t i = 0; i < g.items.size(); ++i) {
        const KitchenHistoryCardGeometry::Item& row = g.items[i];
        const KitchenHistoryModel::Item& item = order.items[i];
        if (!row.divider.isNull()) painter->fillRect(row.divider, divider);
        painter->setPen(Qt::NoPen);
        painter->setBrush(c.primaryContainer);
        painter->drawRoundedRect(QRectF(row.square), 8, 8);
        painter->setFont(quantityFont_);
        painter->setPen(c.onSurface);
        painter->drawText(row.square, Qt::AlignCenter, item.quantity);
        painter->setFont(nameFont_);
        // Drawn with the quantity's pen, still set from above, and from the top of a rect exactly
        // as high as the wrapped text.
        painter->drawText(row.name, textFlags(item.name, Qt::AlignTop) | Qt::TextWordWrap,
                          item.name);
        paintKitchenStatusPill(painter, QRectF(row.badge), item.status.color);
        // Compact rows leave this rect null: their badge has room for the label alone.
        if (!row.badgeIcon.isNull())
            appIcon(item.status.icon, item.status.color, 14).paint(painter, row.badgeIcon);
        painter->setFont(badgeFont_);
        painter->setPen(item.status.color);
        painter->drawText(row.badgeText, textFlags(item.status.label, Qt::AlignVCenter),
                          item.status.label);
    }
    painter->restore();
}
