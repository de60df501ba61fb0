#pragma once

#include <memory>
#include <vector>

#include "core/state/provider.h"
#include "core/state/provider_family.h"
#include "core/state/stream_provider.h"
#include "features/restaurant/domain/kitchen_order_item.h"
#include "features/restaurant/domain/kitchen_repository.h"

// One kitchen repository per database instance (it watches databaseProvider). Kept alive.
using KitchenRepositoryProvider = Provider<std::shared_ptr<KitchenRepository>>;
extern const KitchenRepositoryProvider kitchenRepositoryProvider;

// Keyed by business id. The queue: items whose stored status is not "completed", oldest
// sale first; the history: the completed items, newest sale first, of the most recent
// kKitchenHistoryPageOrders orders; keyed by kitchenHistoryKey, as many pages as asked.
using KitchenItemsProvider = StreamProvider<std::vector<KitchenOrderItem>>;
using KitchenItemsFamily = ProviderFamily<KitchenItemsProvider>;
extern const KitchenItemsFamily kitchenQueueProvider;
extern const KitchenItemsFamily kitchenHistoryProvider;

inline constexpr int kKitchenHistoryPageOrders = 100;
// The history's key for its first `pages` pages; one page is the business id itself.
QString kitchenHistoryKey(const QString& businessId, int pages);
