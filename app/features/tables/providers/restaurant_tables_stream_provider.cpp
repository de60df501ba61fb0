/*
 * Turns a business id into a live list of its active tables by asking the current repository for a
 * stream, one provider per id.
 */
#include "features/tables/providers/restaurant_tables_stream_provider.h"

#include "features/tables/providers/restaurant_table_repository_provider.h"

// With autoDispose on, a list is not kept alive for good like the repository it reads from.
const ActiveRestaurantTablesFamily activeRestaurantTablesProvider(
    QStringLiteral("activeRestaurantTablesProvider"),
    [](Ref& ref, const QString& id) {
        // Watching the repository, not reading it once, ties the stream to the current database:
        // when the repository is replaced, this builder runs again and subscribes through the new
        // one.
        return ref.watch(restaurantTableRepositoryProvider)->watchActive(id);
    },
    /*autoDispose=*/true);
