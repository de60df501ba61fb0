/*
 * Gathers a stored sale, its items, payment splits, product names and cashier into one StoredSale.
 * loadStoredSale wraps read in a job of its own, while code already inside a job calls read
 * directly with its session.
 */
#include "features/sales/data/services/stored_sale_loader_impl.h"

#include "core/database/daos/product_dao.h"
#include "core/database/daos/sale_queries.h"
#include "core/database/daos/staff_dao.h"
#include "features/sales/data/mappers/sale_item_mapper.h"
#include "features/sales/data/mappers/sale_mapper.h"
#include "features/sales/data/mappers/sale_payment_split_mapper.h"

QFuture<std::optional<StoredSale>> StoredSaleLoaderImpl::loadStoredSale(QString businessId,
                                                                        QString saleId) {
    return db_.run([businessId, saleId](DbSession& s) { return read(s, businessId, saleId); });
}

std::optional<StoredSale> StoredSaleLoaderImpl::read(DbSession& s, const QString& businessId,
                                                     const QString& saleId) {
    SaleQueries queries(s);
    const std::optional<Sale> sale = queries.getById(saleId);
    // A sale of another business is answered exactly like a missing one, so knowing an id is not
    // enough to read it.
    if (!sale || sale->businessId() != businessId) return std::nullopt;
    StoredSale stored;
    stored.sale = SaleMapper::toEntity(*sale);
    for (const SaleItem& item : queries.itemsForSale(saleId)) {
        stored.items.push_back(SaleItemDataMapper::toEntity(item));
    }
    for (const SalePaymentSplit& split : queries.paymentSplitsForSale(saleId)) {
        stored.splits.push_back(SalePaymentSplitMapper::toEntity(split));
    }
    for (const SaleItemEntity& item : stored.items) {
        // Items may share a product, so a name already found is not looked up again. A product
        // without a row gets no entry, and readers of productNames must allow for that.
        if (stored.productNames.contains(item.productId)) continue;
        if (const auto product = ProductDao::getById(s, item.productId)) {
            stored.productNames.insert(item.productId, product->name());
        }
    }
    if (stored.sale.userId) {
        const auto staff = StaffDao::getById(s, *stored.sale.userId);
        // The cashier stays unset when the staff row is missing or no longer active.
        if (staff && staff->isActive()) stored.cashier = staff->displayName();
    }
    return stored;
}
