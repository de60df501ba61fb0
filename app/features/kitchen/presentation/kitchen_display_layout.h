#pragma once

#include <vector>

#include "features/restaurant/domain/kitchen_order_item.h"

// The kitchen display's card grid: 3 columns from a view width of 1100, 2 from 700, else 1;
// the cards share the width left by the 16 margins and the 16 gaps between them.
int kitchenCardColumns(int viewWidth);
int kitchenCardWidth(int viewWidth);

// The items grouped by sale: a group comes where its first item comes, and the items keep
// their order within it.
std::vector<std::vector<KitchenOrderItem>> groupKitchenItemsBySale(
    const std::vector<KitchenOrderItem>& items);
