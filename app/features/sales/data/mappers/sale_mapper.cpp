/*
 * Turns a stored sale row into a SaleEntity, parsing the type, payment status and order status
 * from their stored text.
 */
#include "features/sales/data/mappers/sale_mapper.h"

SaleEntity SaleMapper::toEntity(const Sale& row) {
    // The values are matched by position, so two swapped amounts would still compile.
    return {row.id(),
            row.saleNumber(),
            row.businessId(),
            row.totalAmount(),
            row.discountAmount(),
            row.serviceChargeAmount(),
            row.taxAmount(),
            row.finalAmount(),
            row.paymentMethod(),
            row.createdAt(),
            row.userId(),
            row.refundedAt(),
            saleTypeFromStored(row.saleType()),
            row.paidAmount(),
            row.balanceAmount(),
            salePaymentStatusFromStored(row.paymentStatus()),
            saleOrderStatusFromStored(row.orderStatus()),
            row.diningTableName()};
}
