/*
 * Checks the rules that turn a cart total into payments, and the text handling of the amount
 * fields. The checkout tests follow the path from the preselected method through the two opening
 * split lines and their balancing to the final result, for split and credit sales alike. The text
 * tests cover filtering, parsing and formatting, including the rounding to cents on which the
 * splits depend.
 */
#include <gtest/gtest.h>

#include "features/sales/domain/cart/amount_text.h"
#include "features/sales/domain/cart/checkout_payment.h"
#include "support/print_qstring.h"

using namespace checkout;

TEST(CheckoutRules, InitialMethodPrefersExactlyCash) {
    EXPECT_EQ(initialSelectedMethod({"card", "cash"}), "cash");
    EXPECT_EQ(initialSelectedMethod({"Cash", "Card"}), "Cash") << "first, not a case-blind match";
    EXPECT_EQ(initialSelectedMethod({"Mobile", "Cash"}), "Mobile");
}

TEST(CheckoutRules, InitialSplitsHalveTheTotalWithTiesUp) {
    struct Case {
        double total;
        QStringList methods;
        CartPaymentSplit first, second;
    };
    // The first line gets the rounded half and the second the rest, so the sum always matches:
    // 10.25 / 2 = 5.125 gives 5.13 and 5.12. The second line takes a method other than the
    // selected one, as in {"Card", "cash"}, and repeats the method when there is just one.
    const Case cases[] = {
        {10.25, {"cash", "card"}, {"cash", 5.13}, {"card", 5.12}},
        // 2.675 is a double just below its half, so the first line takes the smaller cent.
        {5.35, {"cash", "card"}, {"cash", 2.67}, {"card", 2.68}},
        {0.01, {"cash", "card"}, {"cash", 0.01}, {"card", 0.00}},
        {100, {"Card", "cash"}, {"cash", 50}, {"Card", 50}},
        {7, {"Cash"}, {"Cash", 3.5}, {"Cash", 3.5}},
    };
    for (const Case& c : cases) {
        const auto splits = initialSplits(c.total, initialSelectedMethod(c.methods), c.methods);
        ASSERT_EQ(splits.size(), 2u);
        EXPECT_EQ(splits[0], c.first) << c.total;
        EXPECT_EQ(splits[1], c.second) << c.total;
        EXPECT_TRUE(splitValid(splits, c.total)) << c.total;
    }
}

TEST(CheckoutRules, SplitValidityAndBalanceWorkInMinorUnits) {
    std::vector<CartPaymentSplit> splits{{"cash", 30}, {"card", 50}};
    EXPECT_FALSE(splitValid(splits, 100));
    EXPECT_DOUBLE_EQ(splitDifference(splits, 100), -20);
    // The last line is replaced by what the others leave open: 100 - 30 = 70.
    splits = balanceLastToTotal(splits, 100);
    EXPECT_DOUBLE_EQ(splits[1].amount, 70);
    EXPECT_TRUE(splitValid(splits, 100));
    // As doubles, 0.1 + 0.2 is not equal to 0.3; in cents, 10 + 20 is exactly 30.
    EXPECT_TRUE(splitValid({{"a", 0.1}, {"b", 0.2}}, 0.3)) << "no decimal drift";
    EXPECT_FALSE(splitValid({{"a", 0.3}}, 0.3)) << "one line is no split";
    // The first line alone exceeds the total, so the last one stops at 0 instead of going to -20.
    EXPECT_DOUBLE_EQ(balanceLastToTotal({{"a", 120}, {"b", 5}}, 100)[1].amount, 0);
    // The lines add up to 2 and not 3, so there is no result at all.
    EXPECT_FALSE(splitResult({{"a", 1}, {"b", 1}}, 3, std::nullopt));
    const auto ok = splitResult({{"cash", 1}, {"card", 2}}, 3, QStringLiteral("c1"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->methodLabel, "cash");
    EXPECT_TRUE(ok->isSplit);
    EXPECT_EQ(ok->payments.size(), 2u);
    EXPECT_EQ(ok->saleType, SaleType::cash);
    EXPECT_EQ(ok->customerId, QStringLiteral("c1"));
}

TEST(CheckoutRules, CreditResultShapes) {
    struct Case {
        double paid;
        QString label;
        std::vector<std::pair<QString, double>> payments;
        double paidAmount;
    };
    // The paid amount is held between 0 and the total of 100: -5 counts as 0 and 250 as 100. Lines
    // with nothing in them are left out, so paying in full gives a single Cash line. The sale type
    // stays credit even then.
    const Case cases[] = {
        {0, "Credit", {{"Credit", 100}}, 0},
        {40, "Cash + Credit", {{"Cash", 40}, {"Credit", 60}}, 40},
        {100, "Cash", {{"Cash", 100}}, 100},
        {250, "Cash", {{"Cash", 100}}, 100},
        {-5, "Credit", {{"Credit", 100}}, 0},
    };
    for (const Case& c : cases) {
        const CheckoutPaymentResult r =
            creditResult(100, c.paid, QStringLiteral("Cash"), QStringLiteral("c"));
        EXPECT_EQ(r.methodLabel, c.label) << c.paid;
        ASSERT_EQ(r.payments.size(), c.payments.size()) << c.paid;
        for (size_t i = 0; i < c.payments.size(); ++i) {
            EXPECT_EQ(r.payments[i].methodName, c.payments[i].first);
            EXPECT_DOUBLE_EQ(r.payments[i].amount, c.payments[i].second);
        }
        EXPECT_EQ(r.saleType, SaleType::credit);
        EXPECT_DOUBLE_EQ(r.paidAmount, c.paidAmount);
        EXPECT_FALSE(r.isSplit);
    }
}

TEST(AmountText, FilterKeepsTheLongestLeadingNumber) {
    // Reading stops at the first character that does not fit, so nothing after it is picked up
    // again. Only ASCII digits count, which is why the Arabic-Indic digit gives an empty text.
    const std::pair<const char*, const char*> cases[] = {
        {"12a", "12"}, {"1.5.", "1.5"}, {"12.3.4", "12.3"}, {"-3", ""},   {"1-2", "1"},
        {".5", ".5"},  {"", ""},        {"007", "007"},     {"1,5", "1"}, {"٣", ""},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(filterAmountText(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(AmountText, InitialTextParseAndPercentLabels) {
    EXPECT_EQ(initialAmountText(0), "");
    EXPECT_EQ(initialAmountText(-1), "");
    EXPECT_EQ(initialAmountText(5), "5.0");
    EXPECT_EQ(initialAmountText(12.5), "12.5");
    EXPECT_EQ(initialAmountText(1e12), "1000000000000.0");
    EXPECT_EQ(parseAmountText(""), 0);
    EXPECT_EQ(parseAmountText("."), 0);
    EXPECT_EQ(parseAmountText("12."), 12);
    EXPECT_EQ(parseAmountText(".25"), 0.25);
    EXPECT_EQ(percentLabel(10), "10%");
    EXPECT_EQ(percentLabel(7.5), "7.5%");
    // 7.25 is an exact half in binary, so this shows that one decimal is rounded up to 7.3 and not
    // to the even 7.2.
    EXPECT_EQ(percentLabel(7.25), "7.3%");
    // The exact double is rounded: 1.005 and 2.675 lie just below their halves, -2.345 just
    // beyond; 5.125 is an exact half.
    EXPECT_EQ(roundToCents(5.125), 5.13);
    EXPECT_EQ(roundToCents(1.005), 1.0);
    EXPECT_EQ(roundToCents(-2.345), -2.35);
    EXPECT_EQ(roundToCents(5.35 / 2.0), 2.67);
}
