#pragma once

#include <QString>
#include <array>
#include <optional>

// The kitchen status of a sale item, in rank order; statuses only move forward. It sits
// beside the sale engine because the engine writes it and the shared UI kit shows it, and
// both lie below the features. Rows and sync payloads keep the texts "new", "preparing",
// "ready" and "completed".
enum class KitchenItemStatus { newItem, preparing, ready, completed };

// The four statuses in rank order.
const std::array<KitchenItemStatus, 4>& kitchenItemStatuses();

QString storedText(KitchenItemStatus status);
// Anything but the four texts, none included, reads as completed.
KitchenItemStatus kitchenItemStatusFromStored(const std::optional<QString>& text);

// 0 for newItem to 3 for completed.
int kitchenStatusRank(KitchenItemStatus status);
// The status after this one; none after completed.
std::optional<KitchenItemStatus> nextKitchenStatus(KitchenItemStatus status);
