/*
 * Declares the database-backed stock journal repository. Callers work through the
 * StockAdjustmentRepository interface, and one object serves both the watched streams and the
 * stock changes.
 */
#pragma once

#include <memory>

#include "features/inventory/domain/repositories/stock_adjustment_repository.h"

/* A forward declaration is enough for the shared_ptr below and spares includers the database
   headers. */
class AppDatabase;

class StockAdjustmentRepositoryImpl : public StockAdjustmentRepository {
public:
    explicit StockAdjustmentRepositoryImpl(std::shared_ptr<AppDatabase> db);

    Stream<std::vector<StockAdjustmentEntity>> watchForBusiness(QString businessId) override;
    Stream<std::vector<StockAdjustmentEntity>> watchForProduct(QString businessId,
                                                               QString productId) override;
    QFuture<void> apply(QString businessId, std::optional<QString> note, QString productId,
                        int64_t quantityDelta, QString reasonCode,
                        std::optional<QString> userId = std::nullopt) override;
    QFuture<StockAdjustmentsApplied> applyAll(QString businessId, std::optional<QString> note,
                                              std::vector<std::pair<QString, int64_t>> lines,
                                              QString reasonCode,
                                              std::optional<QString> userId) override;

private:
    /* Shared ownership keeps the database alive for as long as the repository exists. */
    std::shared_ptr<AppDatabase> db_;
};
