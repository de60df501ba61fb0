/*
 * Declares the stateless conversion from a stored payment split to the entity that sale details
 * carry.
 */
#pragma once

#include <QString>

#include "core/database/schema/rows/sale_payment_split.h"
#include "features/sales/domain/entities/sale_entity.h"
#include "features/sales/domain/entities/sale_payment_split_input.h"

struct SalePaymentSplitMapper {
    static SalePaymentSplitEntity toEntity(const SalePaymentSplit& row);
};
