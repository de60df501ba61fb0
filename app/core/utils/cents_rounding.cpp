#include "core/utils/cents_rounding.h"

#include <QString>
#include <cmath>

double roundToCents(double value) {
    if (!std::isfinite(value)) return value;
    // Qt's fixed notation rounds the exact binary value, and an exact half away from zero.
    return QString::number(value, 'f', 2).toDouble();
}
