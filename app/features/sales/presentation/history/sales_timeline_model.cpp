#include "features/sales/presentation/history/sales_timeline_model.h"

#include <QPainter>
#include <QPainterPath>

#include "shared/app_icon.h"
#include "shared/app_label.h"
#include "shared/plain_tool_tip.h"

namespace {

constexpr int kCardHeight = 118;
const QColor kExpenseColour(0xEF, 0x6C, 0x00);

}  // namespace

SalesTimelineModel::SalesTimelineModel(QObject* parent) : QAbstractListModel(parent) {}

void SalesTimelineModel::setRows(std::vector<Row> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int SalesTimelineModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant SalesTimelineModel::data(const QModelIndex& index, int role) const {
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

QSize SalesTimelineDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return QSize(cellWidth_, kCardHeight + gap_);
}

void SalesTimelineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const auto* model = static_cast<const SalesTimelineModel*>(index.model());
    const SalesTimelineModel::Row& row = model->row(index.row());
    const AppTheme& theme = theme_;
    const AppColorScheme& c = theme.colorScheme;
    const QColor accent = row.kind == QLatin1String("expense")    ? kExpenseColour
                          : row.kind == QLatin1String("refunded") ? c.error
                                                                  : c.primary;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect cell(option.rect.topLeft(), QSize(cellWidth_, kCardHeight + gap_));
    const bool secondColumn = columns_ == 2 && option.rect.left() >= cellWidth_ / 2;
    const int half = columns_ == 2 ? gap_ / 2 : 0;
    const QRect card = cell.adjusted(secondColumn ? half : 0, 0, secondColumn ? 0 : -half, -gap_);
    QPainterPath path;
    path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    const bool hovered = option.state & QStyle::State_MouseOver;
    painter->fillPath(path, hovered ? c.surfaceContainerHighest : c.surfaceContainerLow);
    painter->setPen(QPen(c.outlineVariant, 1));
    painter->drawPath(path);
    painter->setClipPath(path);
    painter->fillRect(QRect(card.left(), card.top(), 5, card.height()), accent);
    painter->setClipping(false);

    const int left = card.left() + 18;
    const int right = card.right() - 12;
    const AppIcon kindIcon = row.kind == QLatin1String("expense")    ? AppIcon::remove
                             : row.kind == QLatin1String("refunded") ? AppIcon::undo
                                                                     : AppIcon::receipt;
    appIcon(kindIcon, accent, 20).paint(painter, QRect(left, card.top() + 14, 20, 20));
    // First line: title, then amount, badge and chevron from the right.
    QFont titleFont = fontOf(theme.textTheme.titleSmall, true);
    QFont amountFont = fontOf(theme.textTheme.titleMedium, true);
    QFont smallFont = fontOf(theme.textTheme.labelSmall, true);
    QFont bodyFont = fontOf(theme.textTheme.bodySmall);
    int x = right;
    if (row.kind != QLatin1String("expense")) {
        appIcon(AppIcon::chevronRight, c.onSurfaceVariant, 18)
            .paint(painter, QRect(x - 18, card.top() + 15, 18, 18));
        x -= 24;
    }
    if (!row.badge.isEmpty()) {
        painter->setFont(smallFont);
        const int w = QFontMetrics(smallFont).horizontalAdvance(row.badge) + 14;
        const QRect pill(x - w, card.top() + 14, w, 20);
        const bool tertiary = row.status == SalePaymentStatus::partial;
        const QColor fill = tertiary ? c.tertiaryContainer : c.errorContainer;
        const QColor text = tertiary ? c.onTertiaryContainer : c.onErrorContainer;
        QPainterPath pillPath;
        pillPath.addRoundedRect(QRectF(pill), 10, 10);
        painter->fillPath(pillPath, fill);
        painter->setPen(text);
        painter->drawText(pill, Qt::AlignCenter, row.badge);
        x -= w + 8;
    }
    painter->setFont(amountFont);
    painter->setPen(row.kind == QLatin1String("expense") ? kExpenseColour : c.onSurface);
    const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(row.amount);
    painter->drawText(QRect(x - amountWidth, card.top() + 10, amountWidth, 28),
                      Qt::AlignVCenter | Qt::AlignRight, row.amount);
    x -= amountWidth + 10;
    painter->setFont(titleFont);
    painter->setPen(c.onSurface);
    const QRect titleRect(left + 28, card.top() + 10, qMax(0, x - left - 28), 28);
    painter->drawText(
        titleRect, Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetrics(titleFont).elidedText(row.title, Qt::ElideRight, titleRect.width()));
    // Second line: the date.
    painter->setFont(bodyFont);
    painter->setPen(c.onSurfaceVariant);
    appIcon(AppIcon::schedule, c.onSurfaceVariant, 14)
        .paint(painter, QRect(left, card.top() + 50, 14, 14));
    painter->drawText(QRect(left + 20, card.top() + 44, right - left - 20, 26),
                      Qt::AlignVCenter | Qt::AlignLeft, row.date);
    // Third line: the tags.
    int tx = left;
    const QFontMetrics fm(bodyFont);
    for (int i = 0; i < row.tags.size(); ++i) {
        const int maxWidth = i == 0 && row.firstTagIsMethod         ? 200
                             : row.kind == QLatin1String("expense") ? 160
                                                                    : 120;
        const QString text = fm.elidedText(row.tags[i], Qt::ElideRight, maxWidth - 30);
        const int w = fm.horizontalAdvance(text) + 30;
        if (tx + w > right) break;
        const QRect tag(tx, card.top() + 78, w, 24);
        QPainterPath tagPath;
        tagPath.addRoundedRect(QRectF(tag), 8, 8);
        QColor fill = accent;
        fill.setAlphaF(0.10);
        painter->fillPath(tagPath, fill);
        const AppIcon tagIcon = i == 0 && row.firstTagIsMethod         ? AppIcon::payments
                                : row.kind == QLatin1String("expense") ? AppIcon::notes
                                                                       : AppIcon::person;
        appIcon(tagIcon, accent, 12).paint(painter, QRect(tag.left() + 8, tag.top() + 6, 12, 12));
        painter->setPen(c.onSurface);
        painter->drawText(tag.adjusted(24, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
        tx += w + 6;
    }
    painter->restore();
}
