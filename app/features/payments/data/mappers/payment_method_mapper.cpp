/*
 * Fills the entity from a stored row in the order its fields are declared.
 */
#include "features/payments/data/mappers/payment_method_mapper.h"

PaymentMethodEntity PaymentMethodMapper::toEntity(const PaymentMethod& row) {
    return PaymentMethodEntity{row.id(), row.businessId(), row.name(), row.sortOrder(),
                               row.deletedAt()};
}
