/*
 * Copies a customer row into an entity by position, so the argument order matters.
 */
#include "features/customers/data/mappers/customer_mapper.h"

CustomerEntity CustomerMapper::toEntity(const Customer& row) {
    return CustomerEntity{row.id(),    row.businessId(), row.name(),     row.phone(),
                          row.email(), row.note(),       row.isWalkIn(), row.createdAt()};
}
