/*
 * Turns a flat list of kitchen items into one row per sale, with the title, time, chip and item
 * texts already formatted. setItems() builds the whole new list first and then swaps it in within
 * a model reset, so views hear of one change, not one per row. data() answers for the title and
 * the sale id; the rest of a row is read through order().
 */
#include "features/kitchen/presentation/kitchen_history_model.h"

#include <QLocale>
#include <map>

#include "features/kitchen/presentation/kitchen_display_layout.h"
#include "l10n/app_localizations.h"
#include "shared/ui_support.h"

KitchenHistoryModel::KitchenHistoryModel(QObject* parent) : QAbstractListModel(parent) {}

void KitchenHistoryModel::setItems(const std::vector<KitchenOrderItem>& items,
                                   const AppColorScheme& colors, const QObject* textContext) {
    const AppLocalizations& t = textsFor(textContext);
    const QLocale locale(t.localeName());
    // Four statuses: their looks are made once, not once per item.
    std::map<KitchenItemStatus, KitchenStatusLook> looks;
    const auto lookOf = [&](KitchenItemStatus status) -> const KitchenStatusLook& {
        auto found = looks.find(status);
        if (found == looks.end())
            found = looks.emplace(status, kitchenStatusLook(status, colors, textContext)).first;
        // The reference stays good while more looks are added, since a std::map does not move its
        // entries.
        return found->second;
    };
    std::vector<Order> orders;
    for (const std::vector<KitchenOrderItem>& group : groupKitchenItemsBySale(items)) {
        // The order's own fields come from the group's first item, so a group must not be empty.
        const KitchenOrderItem& first = group.front();
        Order order;
        order.saleId = first.saleId;
        order.title = QStringLiteral("#") + first.saleNumber;
        const QDateTime local = first.createdAt.toLocalTime();
        order.time = locale.toString(local.date(), QLocale::ShortFormat) + QStringLiteral(" · ") +
                     locale.toString(local.time(), QLocale::ShortFormat);
        if (first.tableLabel) order.chips.push_back({AppIcon::tableRestaurant, *first.tableLabel});
        if (first.staffName)
            order.chips.push_back({AppIcon::person, t.orderSentBy(*first.staffName)});
        for (const KitchenOrderItem& item : group) {
            order.items.push_back({item.itemId,
                                   QString::number(item.quantity) + QStringLiteral("×"),
                                   item.productName, lookOf(item.status)});
        }
        orders.push_back(std::move(order));
    }
    beginResetModel();
    // The new rows must be in place before endResetModel(), as a view connected to modelReset
    // reads them during that call.
    orders_ = std::move(orders);
    endResetModel();
}

int KitchenHistoryModel::rowCount(const QModelIndex& parent) const {
    // A flat list: rows have no children of their own.
    return parent.isValid() ? 0 : int(orders_.size());
}

QVariant KitchenHistoryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(orders_.size())) return {};
    const Order& order = orders_[size_t(index.row())];
    if (role == Qt::DisplayRole) return order.title;
    if (role == saleIdRole) return order.saleId;
    return {};
}
