#include "features/sales/data/mappers/sale_item_mapper.h"

#include "features/sales/domain/entities/kitchen_item_status.h"

SaleItemEntity SaleItemDataMapper::toEntity(const SaleItem& row) {
    return {row.id(),    row.productId(), row.quantity(),
            row.price(), row.total(),     KitchenItemStatus::normalize(row.itemStatus())};
}
