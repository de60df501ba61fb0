#include "core/utils/money_minor_units.h"

#include <cmath>

#include "core/errors/unsupported_operation_error.h"

namespace {

// 2^63 as a double: every finite double strictly inside (-2^63, 2^63) rounds to a
// value that fits in int64_t; llround outside that range has no defined result.
constexpr double kInt64Limit = 9223372036854775808.0;

int64_t roundHalfAwayFromZero(double value) {
    if (!std::isfinite(value)) {
        throw UnsupportedOperationError(
            QStringLiteral("Cannot turn a non-finite amount into minor units"));
    }
    if (value >= kInt64Limit || value <= -kInt64Limit) {
        throw UnsupportedOperationError(
            QStringLiteral("Amount is too large to be held in minor units"));
    }
    return std::llround(value);
}

}  // namespace

int64_t toMinorUnits(double value) { return roundHalfAwayFromZero(value * 100.0); }

int64_t percentOfMinorUnits(int64_t minorUnits, double percent) {
    const double product = double(minorUnits) * percent;
    return roundHalfAwayFromZero(product / 100.0);
}
