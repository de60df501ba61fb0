/*
 * Both providers hand out one repository object built on the watched database; the second passes
 * it on as a ProductStockJournal.
 */
#include "features/inventory/providers/stock_adjustment_repository_provider.h"

#include "core/providers/database_provider.h"
#include "features/inventory/data/repositories/stock_adjustment_repository_impl.h"
#include "features/products/providers/product_stock_journal_provider.h"

const StockAdjustmentRepositoryProvider stockAdjustmentRepositoryProvider(
    QStringLiteral("stockAdjustmentRepositoryProvider"), [](Ref& ref) {
        return std::shared_ptr<StockAdjustmentRepository>(
            std::make_shared<StockAdjustmentRepositoryImpl>(ref.watch(databaseProvider)));
    });

const ProductStockJournalProvider productStockJournalProvider(
    QStringLiteral("productStockJournalProvider"), [](Ref& ref) {
        // The shared_ptr converts to the journal type, so both share ownership and no second
        // repository is made.
        return std::shared_ptr<ProductStockJournal>(ref.watch(stockAdjustmentRepositoryProvider));
    });
