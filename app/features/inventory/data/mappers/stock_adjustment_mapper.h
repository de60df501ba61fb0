/*
 * Declares the one-way mapping from a journal row to its entity.
 */
#pragma once

#include "core/database/schema/rows/stock_adjustment.h"
#include "features/inventory/domain/entities/stock_adjustment_entity.h"

struct StockAdjustmentRowMapping {
    static StockAdjustmentEntity toEntity(const StockAdjustment& row);
};
