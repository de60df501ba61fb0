#pragma once

#include <QString>
#include <cstdint>

#include "core/utils/money_minor_units.h"

// One line of the register's cart (also of the add-items screen of an open order): the
// product with its name and price as they were when it was added.
struct CartLine {
    QString productId;
    QString name;
    double unitPrice = 0;
    int64_t quantity = 0;

    int64_t unitPriceMinor() const { return toMinorUnits(unitPrice); }
    int64_t lineTotalMinor() const { return unitPriceMinor() * quantity; }
    double lineTotal() const { return fromMinorUnits(lineTotalMinor()); }

    CartLine copyWith(int64_t newQuantity) const {
        return {productId, name, unitPrice, newQuantity};
    }
};
