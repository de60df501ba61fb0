/*
 * Maps the kitchen statuses to their stored texts and back, with the enum's numeric value serving
 * as rank, as index into the text table and as the step to the next status.
 */
#include "core/database/kitchen_item_status.h"

namespace {
// Indexed by rank, so the order must follow the enum: "ready" sits at 2.
const char* const kTexts[] = {"new", "preparing", "ready", "completed"};
}  // namespace

const std::array<KitchenItemStatus, 4>& kitchenItemStatuses() {
    static constexpr std::array<KitchenItemStatus, 4> ordered{
        KitchenItemStatus::newItem, KitchenItemStatus::preparing, KitchenItemStatus::ready,
        KitchenItemStatus::completed};
    return ordered;
}

QString storedText(KitchenItemStatus status) {
    return QString::fromLatin1(kTexts[kitchenStatusRank(status)]);
}

// The comparison is exact, so "Ready" reads as completed.
KitchenItemStatus kitchenItemStatusFromStored(const std::optional<QString>& text) {
    if (text) {
        for (KitchenItemStatus status : kitchenItemStatuses())
            if (*text == QLatin1String(kTexts[kitchenStatusRank(status)])) return status;
    }
    return KitchenItemStatus::completed;
}

int kitchenStatusRank(KitchenItemStatus status) { return static_cast<int>(status); }

std::optional<KitchenItemStatus> nextKitchenStatus(KitchenItemStatus status) {
    // Tested first, since adding one to rank 3 would give 4, which is no status.
    if (status == KitchenItemStatus::completed) return std::nullopt;
    return static_cast<KitchenItemStatus>(kitchenStatusRank(status) + 1);
}
