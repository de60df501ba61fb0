#pragma once

#include <cstdint>

// Money travels as major units in a double (19.99) and is stored and added up as
// whole minor units in a 64-bit integer (1999). The factor is 100 whatever the
// currency. Rounding is done on the double product, halves away from zero, so every
// device reaches the same minor units for the same inputs.

// The amount in minor units. Throws UnsupportedOperationError for NaN, an infinity,
// or an amount whose minor units do not fit in 64 bits.
int64_t toMinorUnits(double value);

// `percent` % of an amount in minor units (7.5 means 7.5 %), rounded the same way.
// Throws UnsupportedOperationError when the percentage or the result is not finite.
int64_t percentOfMinorUnits(int64_t minorUnits, double percent);

// The amount in major units of whole minor units (1999 -> 19.99).
inline constexpr double fromMinorUnits(int64_t minorUnits) { return double(minorUnits) / 100.0; }

// The conversion every money column goes through: minor units in SQL, major units in
// rows. Stateless; one constant instance serves all money columns.
struct MoneyMinorUnitsConverter {
    static int64_t toSql(double majorUnits) { return toMinorUnits(majorUnits); }
    static double fromSql(int64_t minorUnits) { return fromMinorUnits(minorUnits); }
};

inline constexpr MoneyMinorUnitsConverter moneyMinorUnitsConverter{};
