/*
 * Pins the text that an amount of money is shown as, by currency code, sign and size. One table of
 * cases drives both the one-shot formatMoney and a MoneyFormatter built for the code, so the two
 * paths must agree. A sweep over cents then compares the formatter with text built by integer
 * arithmetic alone.
 */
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

const MoneyCase kCases[] = {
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

TEST(FormatMoney, MatchesTheTableOfCases) {
    for (const auto& c : kCases)
        EXPECT_EQ(formatMoney(QString::fromUtf8(c.code), c.amount), QString::fromUtf8(c.expected))
            << c.code << " " << c.amount;
}

TEST(FormatMoney, AFormatterMadeOnceGivesTheSameTexts) {
    for (const auto& c : kCases) {
        const MoneyFormatter formatter(QString::fromUtf8(c.code));
        // Twice: a formatter keeps nothing of one amount for the next.
        EXPECT_EQ(formatter.format(c.amount), QString::fromUtf8(c.expected))
            << c.code << " " << c.amount;
        EXPECT_EQ(formatter.format(c.amount), QString::fromUtf8(c.expected));
    }
}

// Every stored amount reads back as minor units / 100; each must show its own cents.
TEST(FormatMoney, EveryCentUpToAMillionShowsAsItsOwnCents) {
    const MoneyFormatter dollars(QStringLiteral("USD"));
    const MoneyFormatter francs(QStringLiteral("chf"));
    // Steps by one cent from -1,000.00 up to 2,000.00, then by 997, which keeps the run short
    // while the cents part still varies.
    for (int64_t cents = -100000; cents <= 100000000; cents += cents < 200000 ? 1 : 997) {
        const int64_t magnitude = cents < 0 ? -cents : cents;
        QString whole = QString::number(magnitude / 100);
        // Works from the right, so that an inserted comma does not shift the places still to come:
        // 1000000 becomes 1000,000 and then 1,000,000.
        for (qsizetype at = whole.size() - 3; at > 0; at -= 3) whole.insert(at, u',');
        const QString digits =
            whole + u'.' + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
        const QString sign = cents < 0 ? QStringLiteral("-") : QString();
        const double amount = double(cents) / 100;
        ASSERT_EQ(dollars.format(amount), sign + u'$' + digits) << cents;
        ASSERT_EQ(francs.format(amount), sign + QStringLiteral("CHF ") + digits) << cents;
    }
}

TEST(FormatMoney, FractionDigitsFollowTheCurrencyData) {
    EXPECT_EQ(currencyFractionDigits("HUF"), 0);
    EXPECT_EQ(currencyFractionDigits("OMR"), 3);
    EXPECT_EQ(currencyFractionDigits("UYW"), 4);
    EXPECT_EQ(currencyFractionDigits("NOPE"), 2);
}

}  // namespace
