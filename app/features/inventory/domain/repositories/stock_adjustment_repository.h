#pragma once

#include <QFuture>
#include <QString>
#include <optional>
#include <vector>

#include "core/state/stream.h"
#include "features/inventory/domain/entities/stock_adjustment_entity.h"

// The stock journal and manual stock changes.
class StockAdjustmentRepository {
public:
    virtual ~StockAdjustmentRepository() = default;

    // The 200 newest rows of the business.
    virtual Stream<std::vector<StockAdjustmentEntity>> watchForBusiness(QString businessId) = 0;
    // The 500 newest rows of one product within the business.
    virtual Stream<std::vector<StockAdjustmentEntity>> watchForProduct(QString businessId,
                                                                       QString productId) = 0;
    // Journals the change and moves the stock in one transaction (see StockAdjustmentDao).
    virtual QFuture<void> apply(QString businessId, std::optional<QString> note, QString productId,
                                int64_t quantityDelta, QString reasonCode,
                                std::optional<QString> userId = std::nullopt) = 0;
};
