/*
 * Gathers a sale's items into groups of the same product and unit price and reads the kitchen
 * state of each group. groupSaleItemsForDisplay builds the groups in order of first appearance and
 * can then sort them by the groups' own status methods. A group keeps its items separate, so they
 * may be at different kitchen statuses.
 */
#include "features/sales/domain/entities/sale_item_group.h"

#include <algorithm>
#include <map>

#include "core/database/kitchen_item_status.h"
#include "core/errors/app_exception.h"
#include "core/utils/money_minor_units.h"

const SaleItemEntity& SaleItemGroup::first() const {
    // Calling front() on an empty vector is undefined, so an empty group throws instead.
    if (items_.empty()) throw StateError(QStringLiteral("No element"));
    return items_.front();
}

bool SaleItemGroup::hasActiveKitchenItems() const {
    // One unfinished item is enough: a group with one completed and one new item is active.
    return std::any_of(items_.begin(), items_.end(), [](const SaleItemEntity& item) {
        return item.itemStatus != KitchenItemStatus::completed;
    });
}

int SaleItemGroup::earliestKitchenStatusRank() const {
    // The number of statuses is the starting value, and also the answer for a group without items.
    int earliest = int(kitchenItemStatuses().size());
    for (const SaleItemEntity& item : items_) {
        earliest = std::min(earliest, kitchenStatusRank(item.itemStatus));
    }
    return earliest;
}

std::vector<std::pair<KitchenItemStatus, int64_t>> SaleItemGroup::statusQuantities() const {
    std::vector<std::pair<KitchenItemStatus, int64_t>> sums;
    // The outer loop sets the order of the result, which follows kitchenItemStatuses() and not the
    // items. Statuses whose quantities sum to 0 are left out.
    for (KitchenItemStatus status : kitchenItemStatuses()) {
        int64_t sum = 0;
        for (const SaleItemEntity& item : items_) {
            if (item.itemStatus == status) sum += item.quantity;
        }
        if (sum > 0) sums.emplace_back(status, sum);
    }
    return sums;
}

std::vector<SaleItemGroup> groupSaleItemsForDisplay(const std::vector<SaleItemEntity>& items,
                                                    bool activeKitchenItemsFirst) {
    std::vector<std::vector<SaleItemEntity>> buckets;
    std::map<std::pair<QString, int64_t>, size_t> bucketOf;
    for (const SaleItemEntity& item : items) {
        // The price is compared in minor units, so tiny differences between doubles do not split a
        // group, while the same product at 5.00 and at 6.00 makes two.
        const auto key = std::make_pair(item.productId, toMinorUnits(item.price));
        // buckets.size() is the index the new bucket will get, and a known key keeps its old one.
        // Items A, B, A at equal prices per product give bucket 0 with both A and bucket 1 with B.
        // The map stores indexes because growing the vector would invalidate pointers to its
        // buckets.
        auto [it, inserted] = bucketOf.try_emplace(key, buckets.size());
        if (inserted) buckets.emplace_back();
        buckets[it->second].push_back(item);
    }
    std::vector<SaleItemGroup> groups;
    groups.reserve(buckets.size());
    for (auto& bucket : buckets) groups.emplace_back(std::move(bucket));
    if (activeKitchenItemsFirst) {
        // The sort must be stable so that groups that compare equal keep the order in which they
        // first appeared.
        std::stable_sort(groups.begin(), groups.end(),
                         [](const SaleItemGroup& a, const SaleItemGroup& b) {
                             const bool activeA = a.hasActiveKitchenItems();
                             const bool activeB = b.hasActiveKitchenItems();
                             // Active groups come before finished ones; within each kind the group
                             // with the lowest status rank goes first.
                             if (activeA != activeB) return activeA;
                             return a.earliestKitchenStatusRank() < b.earliestKitchenStatusRank();
                         });
    }
    return groups;
}
