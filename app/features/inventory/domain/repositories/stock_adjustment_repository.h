#pragma once

#include <QFuture>
#include <QString>
#include <optional>
#include <vector>

#include "core/state/stream.h"
#include "features/inventory/domain/entities/stock_adjustment_entity.h"
#include "features/products/domain/repositories/product_stock_journal.h"

// The stock journal and manual stock changes; apply() is the catalogue's ProductStockJournal.
class StockAdjustmentRepository : public ProductStockJournal {
public:
    virtual ~StockAdjustmentRepository() = default;

    // The 200 newest rows of the business.
    virtual Stream<std::vector<StockAdjustmentEntity>> watchForBusiness(QString businessId) = 0;
    // The 500 newest rows of one product within the business.
    virtual Stream<std::vector<StockAdjustmentEntity>> watchForProduct(QString businessId,
                                                                       QString productId) = 0;
};
