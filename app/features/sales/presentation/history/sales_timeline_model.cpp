/*
 * Holds the rows of a sales and expenses timeline and paints each one as a fixed-height card. Rows
 * are replaced as a whole through the model; the view then asks the delegate for a cell size and
 * for painting. Painting first computes every rectangle of the card in one step, mirrored when the
 * layout runs right to left, and then draws into those rectangles. Measuring and drawing must use
 * the same fonts, otherwise texts no longer fit the space reserved for them. The delegate reads
 * the row struct directly, because the badge and the method flag have no data role.
 */
#include "features/sales/presentation/history/sales_timeline_model.h"

#include <QPainter>
#include <QPainterPath>
#include <utility>

#include "features/sales/presentation/history/release_off_ui_thread.h"
#include "shared/app_icon.h"
#include "shared/app_label.h"
#include "shared/layout_start_text.h"
#include "shared/plain_tool_tip.h"
#include "ui/theme/apply_app_theme.h"

namespace {

// Has to cover the fixed offsets in cardGeometry: the tag line starts at 78 and is 24 high, so it
// ends at 102 and leaves 16 below.
constexpr int kCardHeight = 118;
const QColor kExpenseColour(0xEF, 0x6C, 0x00);

}  // namespace

SalesTimelineModel::SalesTimelineModel(QObject* parent) : QAbstractListModel(parent) {}

// The swap sits between begin and end so that views never see rows change unannounced. A full
// reset also drops the view's current item and selection. The old rows are kept until the reset is
// over and only then handed off, so their destruction is not part of it.
void SalesTimelineModel::setRows(std::vector<Row> rows) {
    beginResetModel();
    std::vector<Row> shownBefore = std::exchange(rows_, std::move(rows));
    endResetModel();
    releaseOffUiThread(std::move(shownBefore));
}

// A flat list: a valid parent is itself a row and has no children, so it gets 0.
int SalesTimelineModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant SalesTimelineModel::data(const QModelIndex& index, int role) const {
    // An index kept from before a reset may point past a shorter list, so the row is checked
    // against the current size.
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const Row& r = rows_[size_t(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case titleRole:
            return r.title;
        case amountRole:
            return r.amount;
        case dateRole:
            return r.date;
        case tagsRole:
            return r.tags;
        case kindRole:
            return r.kind;
        case statusRole:
            // A row without a status gives an invalid variant, which a caller can tell apart from
            // any real status.
            return r.status ? QVariant::fromValue(*r.status) : QVariant();
        case saleIdRole:
            return r.saleId;
        case Qt::ToolTipRole:
            // Titles hold sale numbers and expense categories from people and peers.
            return plainToolTip(r.title);
        default:
            return {};
    }
}

// Every cell has the same size, with the gap below the card included: a gap of 12 makes cells 130
// high.
QSize SalesTimelineDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return QSize(cellWidth_, kCardHeight + gap_);
}

SalesTimelineCardGeometry SalesTimelineDelegate::cardGeometry(const SalesTimelineModel::Row& row,
                                                              const QRect& cellRect,
                                                              Qt::LayoutDirection direction) const {
    // Only the corner of cellRect is used; the size comes from cellWidth_ and the fixed height, as
    // in sizeHint.
    const QRect cell(cellRect.topLeft(), QSize(cellWidth_, kCardHeight + gap_));
    const bool secondColumn = columns_ == 2 && cellRect.left() >= cellWidth_ / 2;
    const int half = columns_ == 2 ? gap_ / 2 : 0;
    // In two columns each card gives up half the gap on its inner side. With cells 400 wide and a
    // gap of 12, the first card covers 0 to 393 and the second starts at 406, leaving 12 between
    // them.
    const QRect card = cell.adjusted(secondColumn ? half : 0, 0, secondColumn ? 0 : -half, -gap_);
    // Laid out from the left, then mirrored inside the card for a right-to-left layout.
    const bool rtl = direction == Qt::RightToLeft;
    // Reflects a rectangle about the card's middle. In a card from 0 to 399 the strip at 0 to 4
    // moves to 395 to 399. Null rectangles pass through unchanged, since paint takes null to mean
    // that the part is absent.
    const auto place = [&](const QRect& r) {
        if (!rtl || r.isNull()) return r;
        return QRect(card.left() + card.right() - r.right(), r.top(), r.width(), r.height());
    };
    // These fonts must match the ones paint sets for the amount, badge, date and tags.
    const QFont amountFont = fontOf(theme_.textTheme.titleMedium, true);
    const QFont smallFont = fontOf(theme_.textTheme.labelSmall, true);
    const QFontMetrics body(fontOf(theme_.textTheme.bodySmall));
    const bool expense = row.kind == QLatin1String("expense");
    SalesTimelineCardGeometry g;
    g.card = card;
    const int left = card.left() + 18;
    const int right = card.right() - 12;
    g.strip = place(QRect(card.left(), card.top(), 5, card.height()));
    g.kindIcon = place(QRect(left, card.top() + 14, 20, 20));
    // First line: title, then amount, badge and chevron from the end.
    int x = right;
    if (!expense) {
        g.chevron = place(QRect(x - 18, card.top() + 15, 18, 18));
        g.chevronMirrored = rtl;
        x -= 24;
    }
    if (!row.badge.isEmpty()) {
        const int w = QFontMetrics(smallFont).horizontalAdvance(row.badge) + 14;
        g.badge = place(QRect(x - w, card.top() + 14, w, 20));
        x -= w + 8;
    }
    const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(row.amount);
    g.amount = place(QRect(x - amountWidth, card.top() + 10, amountWidth, 28));
    x -= amountWidth + 10;
    // The title gets what is left, so it is the part that shrinks. With x at 293 it starts at 46
    // and is 247 wide; qMax keeps the width from going negative on a narrow card.
    g.title = place(QRect(left + 28, card.top() + 10, qMax(0, x - left - 28), 28));
    // Second line: the date.
    g.dateIcon = place(QRect(left, card.top() + 50, 14, 14));
    g.date = place(QRect(left + 20, card.top() + 44, right - left - 20, 26));
    // Third line: the tags.
    int tx = left;
    for (int i = 0; i < row.tags.size(); ++i) {
        // The limit covers the whole tag. The 30 taken off for the text is the 24 paint reserves
        // on the icon side plus 6 on the other.
        const int maxWidth = i == 0 && row.firstTagIsMethod ? 200 : expense ? 160 : 120;
        const QString text = body.elidedText(row.tags[i], Qt::ElideRight, maxWidth - 30);
        const int w = body.horizontalAdvance(text) + 30;
        // Stops at the first tag that does not fit, even if a later one would, so the placed tags
        // keep the same indexes as row.tags and the first can still be recognised as the method.
        if (tx + w > right) break;
        g.tags.push_back(place(QRect(tx, card.top() + 78, w, 24)));
        g.tagTexts.push_back(text);
        tx += w + 6;
    }
    return g;
}

void SalesTimelineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    // Comes before cardGeometry, which measures with the fonts of theme_.
    adoptAppliedTheme(theme_, madeIn_);
    // Valid only when the view shows a SalesTimelineModel directly; a proxy's index would make
    // this cast wrong.
    const auto* model = static_cast<const SalesTimelineModel*>(index.model());
    const SalesTimelineModel::Row& row = model->row(index.row());
    const AppTheme& theme = theme_;
    const AppColorScheme& c = theme.colorScheme;
    const bool expense = row.kind == QLatin1String("expense");
    // Any kind other than "expense" or "refunded" falls through to the primary colour, and below
    // to the receipt icon.
    const QColor accent = expense                                 ? kExpenseColour
                          : row.kind == QLatin1String("refunded") ? c.error
                                                                  : c.primary;
    const Qt::LayoutDirection direction = option.direction;
    const SalesTimelineCardGeometry g = cardGeometry(row, option.rect, direction);
    const QRect& card = g.card;
    // Texts start on the start side of the layout, whatever script they are in.
    const auto startFlags = [direction](const QString& text) {
        return layoutAlignedTextFlags(direction, text, Qt::AlignLeading | Qt::AlignVCenter);
    };
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset centres the one-pixel outline on whole pixels, which keeps it sharp and
    // inside the card.
    path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    const bool hovered = option.state & QStyle::State_MouseOver;
    painter->fillPath(path, hovered ? c.surfaceContainerHighest : c.surfaceContainerLow);
    painter->setPen(QPen(c.outlineVariant, 1));
    painter->drawPath(path);
    // The strip is a plain rectangle, so the clip is what rounds its outer corners; it is switched
    // off again before the rest is drawn.
    painter->setClipPath(path);
    painter->fillRect(g.strip, accent);
    painter->setClipping(false);

    const AppIcon kindIcon = expense                                 ? AppIcon::remove
                             : row.kind == QLatin1String("refunded") ? AppIcon::undo
                                                                     : AppIcon::receipt;
    appIcon(kindIcon, accent, 20).paint(painter, g.kindIcon);
    if (!g.chevron.isNull()) {
        painter->save();
        if (g.chevronMirrored) {
            // Onwards is to the left when the page reads from the right.
            painter->translate(g.chevron.left() + g.chevron.right() + 1, 0);
            painter->scale(-1, 1);
        }
        appIcon(AppIcon::chevronRight, c.onSurfaceVariant, 18).paint(painter, g.chevron);
        painter->restore();
    }
    if (!g.badge.isNull()) {
        painter->setFont(fontOf(theme.textTheme.labelSmall, true));
        // An empty status compares unequal, so a badge on a row without a status takes the error
        // colours.
        const bool tertiary = row.status == SalePaymentStatus::partial;
        QPainterPath pillPath;
        pillPath.addRoundedRect(QRectF(g.badge), 10, 10);
        painter->fillPath(pillPath, tertiary ? c.tertiaryContainer : c.errorContainer);
        painter->setPen(tertiary ? c.onTertiaryContainer : c.onErrorContainer);
        painter->drawText(g.badge, Qt::AlignCenter, row.badge);
    }
    painter->setFont(fontOf(theme.textTheme.titleMedium, true));
    painter->setPen(expense ? kExpenseColour : c.onSurface);
    // Drawn in full without shortening, since its rectangle was measured from this very text.
    painter->drawText(g.amount, Qt::AlignCenter, row.amount);
    const QFont titleFont = fontOf(theme.textTheme.titleSmall, true);
    painter->setFont(titleFont);
    painter->setPen(c.onSurface);
    const QString title =
        QFontMetrics(titleFont).elidedText(row.title, Qt::ElideRight, g.title.width());
    painter->drawText(g.title, startFlags(title), title);
    painter->setFont(fontOf(theme.textTheme.bodySmall));
    painter->setPen(c.onSurfaceVariant);
    appIcon(AppIcon::schedule, c.onSurfaceVariant, 14).paint(painter, g.dateIcon);
    painter->drawText(g.date, startFlags(row.date), row.date);
    // tags and tagTexts are filled in step, so one index serves both; the texts are already
    // shortened to fit.
    for (size_t i = 0; i < g.tags.size(); ++i) {
        const QRect& tag = g.tags[i];
        QPainterPath tagPath;
        tagPath.addRoundedRect(QRectF(tag), 8, 8);
        QColor fill = accent;
        fill.setAlphaF(0.10);
        painter->fillPath(tagPath, fill);
        const AppIcon tagIcon = i == 0 && row.firstTagIsMethod ? AppIcon::payments
                                : expense                      ? AppIcon::notes
                                                               : AppIcon::person;
        // The icon leads the tag from its start side.
        const QRect iconRect = direction == Qt::RightToLeft
                                   ? QRect(tag.right() - 19, tag.top() + 6, 12, 12)
                                   : QRect(tag.left() + 8, tag.top() + 6, 12, 12);
        appIcon(tagIcon, accent, 12).paint(painter, iconRect);
        painter->setPen(c.onSurface);
        // The 24 on the icon side is 8 of margin, 12 of icon and 4 of space, and it changes sides
        // together with the icon.
        const QRect textRect =
            direction == Qt::RightToLeft ? tag.adjusted(6, 0, -24, 0) : tag.adjusted(24, 0, -6, 0);
        painter->drawText(textRect, startFlags(g.tagTexts[i]), g.tagTexts[i]);
    }
    painter->restore();
}
