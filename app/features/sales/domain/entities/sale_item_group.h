#pragma once

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

#include "features/sales/domain/entities/sale_entity.h"

// Items of one sale that share a product and a unit price, shown as one line.
class SaleItemGroup {
public:
    explicit SaleItemGroup(std::vector<SaleItemEntity> items) : items_(std::move(items)) {}

    const std::vector<SaleItemEntity>& items() const { return items_; }
    // StateError for an empty group.
    const SaleItemEntity& first() const;
    // Any item not yet "completed".
    bool hasActiveKitchenItems() const;
    // The smallest rank of the items' statuses; 4 for an empty group.
    int earliestKitchenStatusRank() const;
    // Status and summed quantity in kitchen order; statuses without units left out.
    std::vector<std::pair<KitchenItemStatus, int64_t>> statusQuantities() const;

private:
    std::vector<SaleItemEntity> items_;
};

// Groups by product and unit price in minor units, in first-seen order. With
// activeKitchenItemsFirst, groups still in the kitchen come first, earliest status
// first; ties keep their order.
std::vector<SaleItemGroup> groupSaleItemsForDisplay(const std::vector<SaleItemEntity>& items,
                                                    bool activeKitchenItemsFirst = false);
