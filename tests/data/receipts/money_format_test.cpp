#include "core/utils/money_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct MoneyCase {
    const char* code;
    double amount;
    const char* expected;  // UTF-8
};

TEST(FormatMoney, MatchesTheTableOfCases) {
    const MoneyCase cases[] = {
        {"USD", 1234.5, "$1,234.50"},
        {"  usd ", 1234.5, "$1,234.50"},
        {"EUR", 0, "€0.00"},
        {"GBP", -12.3, "-£12.30"},
        {"CHF", 1234.5, "CHF 1,234.50"},
        {"KWD", 1.5, "KWD 1.500"},
        {"JPY", 1234.5, "¥1,235"},
        {"KRW", 1000000, "₩1,000,000"},
        {"XYZ", 3, "XYZ 3.00"},
        {"XOF", 1500.4, "XOF 1,500"},
        {"", 5, " 5.00"},
        {"USD", 1234567.891, "$1,234,567.89"},
        {"USD", 0.005, "$0.01"},
        {"USD", -0.001, "-$0.00"},
        {"USD", -0.0, "-$0.00"},
        {"USD", 0.999, "$1.00"},
        {"USD", 999.995, "$1,000.00"},
        {"USD", 1.005, "$1.00"},
        {"USD", 2.675, "$2.67"},
        {"USD", 1e15 + 0.25, "$1,000,000,000,000,000.25"},
        {"JPY", 2.5, "¥3"},
        {"EGP", 10, "E£10.00"},
        {"CLF", 1, "CLF 1.0000"},
        {"usd", std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {"USD", -std::numeric_limits<double>::infinity(), "-$∞"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatMoney(QString::fromUtf8(c.code), c.amount), QString::fromUtf8(c.expected))
            << c.code << " " << c.amount;
}

TEST(FormatMoney, FractionDigitsFollowTheCurrencyData) {
    EXPECT_EQ(currencyFractionDigits("HUF"), 0);
    EXPECT_EQ(currencyFractionDigits("OMR"), 3);
    EXPECT_EQ(currencyFractionDigits("UYW"), 4);
    EXPECT_EQ(currencyFractionDigits("NOPE"), 2);
}

}  // namespace
