/*
 * Turns a stored sale item row into its entity, parsing the status text on the way.
 */
#include "features/sales/data/mappers/sale_item_mapper.h"

#include "core/database/kitchen_item_status.h"

SaleItemEntity SaleItemDataMapper::toEntity(const SaleItem& row) {
    return {row.id(),    row.productId(), row.quantity(),
            row.price(), row.total(),     kitchenItemStatusFromStored(row.itemStatus())};
}
