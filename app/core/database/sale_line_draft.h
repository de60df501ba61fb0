#pragma once

#include <QString>
#include <cstdint>

// One cart line as the sale engine takes it: a product, whole units, and the unit price
// of this sale in major units.
struct SaleLineDraft {
    QString productId;
    int64_t quantity = 0;
    double unitPrice = 0;

    bool operator==(const SaleLineDraft&) const = default;
};
