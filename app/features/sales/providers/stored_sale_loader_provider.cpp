/*
 * Builds the stored sale loader over the current database.
 */
#include "features/sales/providers/stored_sale_loader_provider.h"

#include "core/providers/database_provider.h"
#include "features/sales/data/services/stored_sale_loader_impl.h"

const StoredSaleLoaderProvider storedSaleLoaderProvider(
    QStringLiteral("storedSaleLoaderProvider"), [](Ref& ref) {
        // The deleter's copy of this pointer is released only after the loader is deleted, so the
        // database outlasts it.
        auto db = ref.watch(databaseProvider);
        // The loader holds the database by reference: it keeps it.
        return std::shared_ptr<StoredSaleLoader>(new StoredSaleLoaderImpl(*db),
                                                 [db](StoredSaleLoader* loader) { delete loader; });
    });
