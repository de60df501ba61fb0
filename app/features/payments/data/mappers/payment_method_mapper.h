/*
 * Turns database rows into the payments domain's entities, keeping no state.
 */
#pragma once

#include "core/database/schema/rows/payment_method.h"
#include "features/payments/domain/entities/payment_method_entity.h"

struct PaymentMethodMapper {
    static PaymentMethodEntity toEntity(const PaymentMethod& row);
};
