#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <optional>
#include <vector>

#include "features/restaurant/domain/kitchen_order_item.h"
#include "shared/app_icon.h"
#include "shared/kitchen_status_badge.h"

// The served orders of the kitchen history, one row per order, newest first. Each row holds
// the texts its card shows, made once when the rows are set in the language of the view, so
// painting a card looks nothing up.
class KitchenHistoryModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { saleIdRole = Qt::UserRole + 1 };

    struct Chip {
        AppIcon icon;
        QString text;
    };
    struct Item {
        QString itemId;
        QString quantity;
        QString name;
        KitchenStatusLook status;
    };
    struct Order {
        QString saleId;
        QString title;
        QString time;
        std::vector<Chip> chips;
        std::vector<Item> items;
    };

    explicit KitchenHistoryModel(QObject* parent = nullptr);

    // The items grouped into orders; `textContext` is the widget whose language they speak.
    void setItems(const std::vector<KitchenOrderItem>& items, const AppColorScheme& colors,
                  const QObject* textContext);
    const Order& order(int row) const { return orders_[size_t(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<Order> orders_;
};
