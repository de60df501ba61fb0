#include "features/sales/domain/entities/kitchen_item_status.h"

const QStringList& KitchenItemStatus::values() {
    static const QStringList ordered{newStatus, preparing, ready, completed};
    return ordered;
}

bool KitchenItemStatus::isKnown(const QString& status) { return values().contains(status); }

QString KitchenItemStatus::normalize(const std::optional<QString>& status) {
    return status && isKnown(*status) ? *status : completed;
}

int KitchenItemStatus::rank(const std::optional<QString>& status) {
    return int(values().indexOf(normalize(status)));
}

std::optional<QString> KitchenItemStatus::next(const std::optional<QString>& status) {
    const int after = rank(status) + 1;
    if (after >= values().size()) return std::nullopt;
    return values().at(after);
}
