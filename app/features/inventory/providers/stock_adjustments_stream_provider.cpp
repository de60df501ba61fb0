/*
 * Turns the repository's watch calls into two auto-disposed stream families, one keyed by business
 * id and one by product id. Both watch the local day, and the product family also the current
 * business, so a change in what they watch builds the stream anew.
 */
#include "features/inventory/providers/stock_adjustments_stream_provider.h"

#include "core/providers/local_day_provider.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/inventory/providers/stock_adjustment_repository_provider.h"

using Adjustments = std::vector<StockAdjustmentEntity>;

const StockAdjustmentsForBusinessFamily stockAdjustmentsForBusinessProvider(
    QStringLiteral("stockAdjustmentsForBusinessProvider"),
    [](Ref& ref, const QString& id) {
        // Delivered again at the start of each local day, so the histories' "Today" moves on.
        ref.watch(localDayProvider);
        return ref.watch(stockAdjustmentRepositoryProvider)->watchForBusiness(id);
    },
    /*autoDispose=*/true);

const StockAdjustmentsForProductFamily stockAdjustmentsForProductProvider(
    QStringLiteral("stockAdjustmentsForProductProvider"),
    [](Ref& ref, const QString& productId) {
        ref.watch(localDayProvider);
        const std::optional<QString> businessId = ref.watch(effectiveBusinessIdProvider);
        // Without a business there is nothing to query; the one empty list gives listeners a value
        // instead of an endless loading state.
        if (!businessId) {
            return Stream<Adjustments>([](StreamSink<Adjustments> sink) -> std::function<void()> {
                sink.add({});
                return {};
            });
        }
        return ref.watch(stockAdjustmentRepositoryProvider)
            ->watchForProduct(*businessId, productId);
    },
    /*autoDispose=*/true);
