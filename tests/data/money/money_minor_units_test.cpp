/*
 * Pins down how amounts travel between doubles and whole minor units, a hundred to the unit. The
 * tables check the rounding of toMinorUnits and percentOfMinorUnits; the converter tests check
 * that fromSql divides and that converting back restores the stored integer. Input without an
 * int64_t result has to throw instead of yielding a number. The tests share no state, so their
 * order does not matter.
 */
#include "core/utils/money_minor_units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/errors/unsupported_operation_error.h"

// Rounding is done on the double product, halves away from zero: 1.005 * 100 is
// 100.49999999999999 and gives 100, 0.125 * 100 is exactly 12.5 and gives 13.
TEST(ToMinorUnits, EdgeTable) {
    const std::pair<double, int64_t> cases[] = {
        {19.99, 1999}, {0.125, 13},  {-0.125, -13}, {0.005, 1},     {-0.005, -1},
        {1.005, 100},  {1.255, 125}, {8.325, 832},  {2.675, 268},   {1.115, 112},
        {7, 700},      {0.0, 0},     {-0.0, 0},     {19.999, 2000}, {500, 50000},
    };
    for (const auto& [value, minor] : cases) EXPECT_EQ(toMinorUnits(value), minor) << value;
}

TEST(PercentOfMinorUnits, EdgeTable) {
    struct Case {
        int64_t minor;
        double percent;
        int64_t expected;
    };
    // 250 at 15 percent is 37.5 and gives 38, mirrored to -38 for -250; 333 at 33.3 percent is
    // 110.889 and gives 111.
    const Case cases[] = {
        {1000, 7.5, 75}, {1999, 10, 200},  {250, 15, 38}, {-250, 15, -38}, {1, 50, 1},
        {-1, 50, -1},    {333, 33.3, 111}, {0, 15, 0},    {1000, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(percentOfMinorUnits(c.minor, c.percent), c.expected)
            << c.minor << " " << c.percent;
    }
}

TEST(MoneyMinorUnitsConverter, FromSqlDividesByHundred) {
    // Exact comparison holds here: the double division 1999 / 100 rounds to the same double as the
    // literal 19.99.
    EXPECT_EQ(MoneyMinorUnitsConverter::fromSql(1999), 19.99);
    EXPECT_EQ(MoneyMinorUnitsConverter::fromSql(-50), -0.5);
    EXPECT_EQ(MoneyMinorUnitsConverter::fromSql(0), 0.0);
    EXPECT_EQ(moneyMinorUnitsConverter.toSql(19.99), 1999);
}

// A stored amount read back and written again keeps its minor units, far past any
// amount a shop will see.
TEST(MoneyMinorUnitsConverter, RoundTripKeepsMinorUnits) {
    // These values stay below 2^53, about 9.007e15, where a double still tells neighbouring
    // integers apart.
    for (int64_t minor :
         {int64_t(1), int64_t(-1), int64_t(1999), int64_t(123456789), int64_t(-987654321012),
          int64_t(999999999999999), int64_t(-1000000000000000)}) {
        EXPECT_EQ(toMinorUnits(MoneyMinorUnitsConverter::fromSql(minor)), minor) << minor;
    }
}

TEST(ToMinorUnits, NonFiniteAndOutOfRangeAreRefused) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // -1e17 is finite, but times 100 it is -1e19, below the int64_t minimum of about -9.22e18.
    for (double bad : {nan, inf, -inf, 1e300, -1e17}) {
        EXPECT_THROW(toMinorUnits(bad), UnsupportedOperationError) << bad;
    }
    EXPECT_THROW(percentOfMinorUnits(1000, nan), UnsupportedOperationError);
    EXPECT_THROW(percentOfMinorUnits(1000, inf), UnsupportedOperationError);
    EXPECT_THROW(percentOfMinorUnits(std::numeric_limits<int64_t>::max(), 1e300),
                 UnsupportedOperationError);
    try {
        toMinorUnits(nan);
    } catch (const UnsupportedOperationError& e) {
        EXPECT_TRUE(e.displayText().startsWith("Unsupported operation: "));
    }
}
