/*
 * Works out the width of the kitchen's cards and gathers its items into one group per sale.
 */
#include "features/kitchen/presentation/kitchen_display_layout.h"

#include <QHash>
#include <algorithm>

int kitchenCardColumns(int viewWidth) {
    if (viewWidth >= 1100) return 3;
    if (viewWidth >= 700) return 2;
    return 1;
}

int kitchenCardWidth(int viewWidth) {
    const int columns = kitchenCardColumns(viewWidth);
    // At 1100 wide: (1100 - 32 - 2 * 16) / 3 = 345, the remainder dropped; a view narrower than
    // its margins gives 0.
    return std::max(0, (viewWidth - 32 - (columns - 1) * 16) / columns);
}

std::vector<std::vector<KitchenOrderItem>> groupKitchenItemsBySale(
    const std::vector<KitchenOrderItem>& items) {
    std::vector<std::vector<KitchenOrderItem>> groups;
    // Holds indexes, which stay valid when push_back moves the groups.
    QHash<QString, size_t> groupOf;
    for (const KitchenOrderItem& item : items) {
        auto found = groupOf.constFind(item.saleId);
        if (found == groupOf.constEnd()) {
            groupOf.insert(item.saleId, groups.size());
            groups.push_back({item});
        } else {
            groups[*found].push_back(item);
        }
    }
    return groups;
}
