/*
 * Provides the open orders repository and, per business id, a live stream of that business's open
 * orders read through it.
 */
#include "features/restaurant/providers/open_orders_providers.h"

#include "core/providers/database_provider.h"
#include "features/restaurant/data/open_orders_repository_impl.h"

const OpenOrdersRepositoryProvider openOrdersRepositoryProvider(
    QStringLiteral("openOrdersRepositoryProvider"), [](Ref& ref) {
        // The deleter captures db, so its hold on the database ends only after the repository is
        // deleted, whoever drops the last pointer.
        auto db = ref.watch(databaseProvider);
        // The implementation holds the database by reference: the repository keeps it.
        return std::shared_ptr<OpenOrdersRepository>(
            new OpenOrdersRepositoryImpl(*db),
            [db](OpenOrdersRepository* repository) { delete repository; });
    });

const OpenOrdersFamily openOrdersProvider(
    QStringLiteral("openOrdersProvider"),
    [](Ref& ref, const QString& businessId) {
        return ref.watch(openOrdersRepositoryProvider)->watchOpenOrders(businessId);
    },
    /*autoDispose=*/true);
