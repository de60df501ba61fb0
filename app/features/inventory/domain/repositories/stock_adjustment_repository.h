#pragma once

#include <QFuture>
#include <QString>
#include <cstdint>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "core/state/stream.h"
#include "features/inventory/domain/entities/stock_adjustment_entity.h"
#include "features/products/domain/repositories/product_stock_journal.h"

// How far a change of several products went: how many of its lines went in, in order, and the
// failure that stopped the next one (none when all went in).
struct StockAdjustmentsApplied {
    int count = 0;
    std::exception_ptr failure;
};

// The stock journal and manual stock changes; apply() is the catalogue's ProductStockJournal.
class StockAdjustmentRepository : public ProductStockJournal {
public:
    virtual ~StockAdjustmentRepository() = default;

    // The 200 newest rows of the business.
    virtual Stream<std::vector<StockAdjustmentEntity>> watchForBusiness(QString businessId) = 0;
    // The 500 newest rows of one product within the business.
    virtual Stream<std::vector<StockAdjustmentEntity>> watchForProduct(QString businessId,
                                                                       QString productId) = 0;
    // One change per line (product id, quantity delta), with one reason, note and staff
    // member, in one job: each line is written like apply() behind its own savepoint, and the
    // first that fails ends the run while the lines before it stay.
    virtual QFuture<StockAdjustmentsApplied> applyAll(
        QString businessId, std::optional<QString> note,
        std::vector<std::pair<QString, int64_t>> lines, QString reasonCode,
        std::optional<QString> userId) = 0;
};
