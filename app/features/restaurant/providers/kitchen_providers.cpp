/*
 * Wires the kitchen's repository and its two live item streams into the provider graph. Both
 * streams watch kitchenRepositoryProvider, which in turn watches databaseProvider, and differ in
 * the flag and the limit they pass to watchItems.
 */
#include "features/restaurant/providers/kitchen_providers.h"

#include <algorithm>

#include "core/providers/database_provider.h"
#include "features/restaurant/data/kitchen_repository_impl.h"

const KitchenRepositoryProvider kitchenRepositoryProvider(
    QStringLiteral("kitchenRepositoryProvider"), [](Ref& ref) {
        // The deleter's copy of db is released only after the repository has been deleted.
        auto db = ref.watch(databaseProvider);
        // The implementation holds the database by reference: the repository keeps it.
        return std::shared_ptr<KitchenRepository>(
            new KitchenRepositoryImpl(*db),
            [db](KitchenRepository* repository) { delete repository; });
    });

const KitchenItemsFamily kitchenQueueProvider(
    QStringLiteral("kitchenQueueProvider"),
    [](Ref& ref, const QString& businessId) {
        return ref.watch(kitchenRepositoryProvider)->watchItems(businessId, false);
    },
    /*autoDispose=*/true);

const KitchenItemsFamily kitchenHistoryProvider(
    QStringLiteral("kitchenHistoryProvider"),
    [](Ref& ref, const QString& key) {
        // Undoes kitchenHistoryKey: "shop/3" gives the business "shop" and 3 pages, so a limit of
        // 300 orders; "shop" alone gives 1 page.
        const qsizetype slash = key.lastIndexOf(QLatin1Char('/'));
        const QString businessId = slash < 0 ? key : key.left(slash);
        // toInt returns 0 for text that is no number, which the floor turns into one page.
        const int pages = slash < 0 ? 1 : std::max(1, key.mid(slash + 1).toInt());
        return ref.watch(kitchenRepositoryProvider)
            ->watchItems(businessId, true, pages * kKitchenHistoryPageOrders);
    },
    /*autoDispose=*/true);

QString kitchenHistoryKey(const QString& businessId, int pages) {
    return pages <= 1 ? businessId : businessId + QLatin1Char('/') + QString::number(pages);
}
