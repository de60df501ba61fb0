#pragma once

#include "core/database/app_database.h"
#include "features/sales/domain/services/sale_completion_service.h"

// The register's roads over the database's sale engine. With the kitchen flag on, the items
// of the sale go to the kitchen as "new"; off (as the app makes it), they are "completed".
// The database must outlive the service.
class SaleCompletionServiceImpl : public SaleCompletionService {
public:
    SaleCompletionServiceImpl(AppDatabase& db, bool kitchenEnabled)
        : db_(db), kitchenEnabled_(kitchenEnabled) {}

    QFuture<std::optional<StockShortage>> checkStock(std::vector<CartLine> lines) override;
    QFuture<CompletedSale> completeSale(SaleCompletionRequest request) override;
    QFuture<SubmittedOrder> createOpenOrder(OpenOrderRequest request) override;

private:
    AppDatabase& db_;
    bool kitchenEnabled_;
};
