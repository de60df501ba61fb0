/*
 * Turns stored customer rows into the entities the repository returns.
 */
#pragma once

#include "core/database/schema/rows/customer.h"
#include "features/customers/domain/entities/customer_entity.h"

struct CustomerMapper {
    static CustomerEntity toEntity(const Customer& row);
};
