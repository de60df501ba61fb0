/*
 * Turns a stock adjustment database row into the domain entity.
 */
#include "features/inventory/data/mappers/stock_adjustment_mapper.h"

StockAdjustmentEntity StockAdjustmentRowMapping::toEntity(const StockAdjustment& row) {
    // Values are matched to fields by position, so their order must follow the struct's
    // declaration.
    return StockAdjustmentEntity{row.id(),   row.productId(), row.quantityDelta(), row.reasonCode(),
                                 row.note(), row.createdAt(), row.userId()};
}
