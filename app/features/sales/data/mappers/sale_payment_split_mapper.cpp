/*
 * Copies a payment split row's id, method name and amount into its entity.
 */
#include "features/sales/data/mappers/sale_payment_split_mapper.h"

SalePaymentSplitEntity SalePaymentSplitMapper::toEntity(const SalePaymentSplit& row) {
    return {row.id(), row.methodName(), row.amount()};
}
