#pragma once

#include <QSet>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/state/async_value.h"
#include "core/state/provider_container.h"
#include "features/restaurant/domain/kitchen_order_item.h"
#include "shared/list_page.h"

class KitchenItemsView;
class QStackedWidget;
class QTabBar;

// The kitchen's screen: the queue of items to prepare and the history of completed ones,
// for the current business, each item moved on one status per press.
class KitchenDisplayScreen : public ListPage {
    Q_OBJECT

public:
    explicit KitchenDisplayScreen(ProviderContainer& container, QWidget* parent = nullptr);

    QTabBar* tabBar() const { return tabs_; }
    // How many pages of the history are read (kKitchenHistoryPageOrders orders each).
    int historyPages() const { return historyPages_; }
    KitchenItemsView* queueView() const { return queue_; }
    KitchenItemsView* historyView() const { return history_; }
    const QSet<QString>& busyItemIds() const { return busyItemIds_; }

    // Moves the item to its next status; ignored while a change of that item is in flight.
    void _advanceItem(const QString& businessId, const KitchenOrderItem& item);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void tintTabIcons();
    void subscribeBusiness(const std::optional<QString>& businessId);
    void subscribeHistory();
    void showMoreHistory();
    void showItems();

    ProviderContainer& container_;
    std::optional<QString> businessId_;
    AsyncValue<std::vector<KitchenOrderItem>> queueItems_ =
        AsyncValue<std::vector<KitchenOrderItem>>::loading();
    AsyncValue<std::vector<KitchenOrderItem>> historyItems_ =
        AsyncValue<std::vector<KitchenOrderItem>>::loading();
    QSet<QString> busyItemIds_;
    int historyPages_ = 1;
    bool historyWatched_ = false;
    bool compactRows_ = false;

    QTabBar* tabs_;
    QStackedWidget* tabPages_;
    KitchenItemsView* queue_;
    KitchenItemsView* history_;

    ProviderSubscription queueSubscription_;
    ProviderSubscription historySubscription_;
};
