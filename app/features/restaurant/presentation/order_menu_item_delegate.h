#pragma once

#include <QRectF>
#include <QStyledItemDelegate>

#include "ui/theme/app_theme.h"

class ProductGridModel;

// Paints one product card of the add-items grid over the shared product model: the image
// (or its category's icon) with the picked units as a badge at its top end corner, the name
// in two lines, the price, and "-", the units and "+". A picked card is tinted with a
// thicker primary border; a step that cannot be taken is drawn on a faint ground.
class OrderMenuItemDelegate : public QStyledItemDelegate {
public:
    // Between cards, both ways.
    static constexpr int kSpacing = 14;

    explicit OrderMenuItemDelegate(const AppTheme& theme, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), theme_(theme) {}

    // Where a card in `cell` puts its parts.
    struct CardLayout {
        QRectF card;
        QRectF imageBox;
        QRectF badge;  // empty without units
        QRectF name;
        int nameLines = 1;
        QRectF price;
        QRectF minus;
        QRectF quantity;
        QRectF plus;
    };
    CardLayout cardLayout(const QRect& cell, const QFont& base, Qt::LayoutDirection direction,
                          const QString& name, int64_t quantity) const;

    // What a click at `at` (in the view's coordinates) on the card in `cell` asks for.
    enum class Part { card, minus, plus };
    Part partAt(const QRect& cell, const QPoint& at, const QFont& base,
                Qt::LayoutDirection direction, const QString& name, int64_t quantity) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    AppTheme theme_;
};
