/*
 * Builds a new business's starting record in memory without storing it. Id, contact data, pairing
 * code and recovery data stay empty; the repository's insert path provides the id and the code.
 */
#include "features/business/domain/entities/new_business.h"

BusinessEntity newBusiness(const QString& name, const QDateTime& createdAt) {
    BusinessEntity business;
    business.name = name;
    business.currency = QStringLiteral("USD");
    business.blockSaleWhenOutOfStock = true;
    business.allowCreditSales = false;
    business.discountEnabled = false;
    business.discountMode = DiscountMode::seller;
    business.discountValue = 0;
    business.taxPercent = 0;
    business.serviceChargePercent = 0;
    business.minStockQuantityAlert = 10;
    business.syncEnabled = false;
    business.createdAt = createdAt;
    return business;
}
