#pragma once

#include <QFont>
#include <QStyledItemDelegate>
#include <vector>

#include "features/kitchen/presentation/kitchen_history_model.h"
#include "ui/theme/app_theme.h"

// Where the parts of one served order's card go, in the coordinates of the view. Right to
// left, the card is mirrored: the title and the chips from the right, the badges on the left.
struct KitchenHistoryCardGeometry {
    struct Chip {
        QRect box;
        QRect icon;
        QRect text;
        QString shown;  // the text as it fits the chip, elided at its end
    };
    struct Item {
        QRect divider;  // none above the first item
        QRect square;
        QRect name;
        QRect badge;
        QRect badgeIcon;  // none when compact
        QRect badgeText;
    };
    QRect card;
    QRect title;
    QRect time;
    std::vector<Chip> chips;
    QRect headerDivider;
    std::vector<Item> items;
    // The chips go under the title on a card narrower than 480.
    bool compactHeader = false;
};

// Paints a served order as the queue's order card looks without its buttons: the header of
// table and staff chips, "#" and the sale number, the time, then one row per item with its
// quantity square, name and status badge. The rows are compact when the window is narrower
// than 600.
class KitchenHistoryCardDelegate : public QStyledItemDelegate {
public:
    explicit KitchenHistoryCardDelegate(const AppTheme& theme, QObject* parent = nullptr);

    void setCompactRows(bool compact) { compactRows_ = compact; }
    bool compactRows() const { return compactRows_; }

    KitchenHistoryCardGeometry geometry(const KitchenHistoryModel::Order& order, QPoint topLeft,
                                        int width, Qt::LayoutDirection direction) const;
    int cardHeight(const KitchenHistoryModel::Order& order, int width) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // The height for the width of option.rect.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    AppTheme theme_;
    bool compactRows_ = false;
    QFont titleFont_, timeFont_, chipFont_, quantityFont_, nameFont_, badgeFont_;
};
