/*
 * Copies a stored business row field by field into the plain entity, converting only where the two
 * types differ.
 */
#include "features/business/data/mappers/business_mapper.h"

BusinessEntity BusinessesDataMapper::toEntity(const BusinessesData& row) {
    BusinessEntity e;
    e.id = row.id();
    e.name = row.name();
    e.logo = row.logo();
    e.phone = row.phone();
    e.address = row.address();
    e.currency = row.currency();
    e.blockSaleWhenOutOfStock = row.blockSaleWhenOutOfStock();
    e.allowCreditSales = row.allowCreditSales();
    e.discountEnabled = row.discountEnabled();
    // The column holds text; one that is neither "fixed" nor "percent" becomes seller.
    e.discountMode = discountModeFromStored(row.discountMode());
    e.discountValue = row.discountValue();
    e.taxPercent = row.taxPercent();
    e.serviceChargePercent = row.serviceChargePercent();
    // The column is 64 bits wide and the entity's field an int; businessFromSettings keeps the
    // value within 999999, which fits.
    e.minStockQuantityAlert = int(row.minStockQuantityAlert());
    e.syncEnabled = row.syncEnabled();
    e.syncCode = row.syncCode();
    e.recoveryCodeHash = row.recoveryCodeHash();
    e.recoveryCodeAcknowledgedAt = row.recoveryCodeAcknowledgedAt();
    e.createdAt = row.createdAt();
    return e;
}
