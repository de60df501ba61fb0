/*
 * Builds the text of a money amount from a currency code or a given symbol. The code selects a
 * symbol and a number of decimals from two independent sets of tables, and amountText then splits
 * the amount into whole and fraction, rounds, groups and joins them. MoneyFormatter keeps the
 * looked-up symbol and decimals so that a list of amounts does not search the tables again, and
 * formatMoney makes one for a single amount.
 */
#include "core/utils/money_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

struct SymbolEntry {
    const char* code;
    const char* symbol;  // UTF-8
};

// Searched from the top by exact code. An entry whose symbol equals its code prints the same as a
// code that is not listed. Symbols may repeat: JPY and CNY share one.
constexpr SymbolEntry kSymbols[] = {
    {"USD", "$"},   {"CAD", "C$"},  {"AUD", "A$"},  {"MXN", "MX$"}, {"BRL", "R$"},  {"ARS", "AR$"},
    {"CLP", "CL$"}, {"COP", "CO$"}, {"PEN", "S/"},  {"EUR", "€"},   {"GBP", "£"},   {"CHF", "CHF"},
    {"SEK", "SEK"}, {"NOK", "NOK"}, {"DKK", "DKK"}, {"PLN", "zł"},  {"CZK", "CZK"}, {"HUF", "HUF"},
    {"RON", "RON"}, {"BGN", "BGN"}, {"HRK", "HRK"}, {"RSD", "RSD"}, {"TRY", "₺"},   {"RUB", "₽"},
    {"UAH", "₴"},   {"ILS", "₪"},   {"NGN", "₦"},   {"ZAR", "R"},   {"KES", "KSh"}, {"GHS", "₵"},
    {"EGP", "E£"},  {"MAD", "MAD"}, {"AED", "AED"}, {"SAR", "SAR"}, {"QAR", "QAR"}, {"OMR", "OMR"},
    {"BHD", "BHD"}, {"KWD", "KWD"}, {"JPY", "¥"},   {"CNY", "¥"},   {"INR", "₹"},   {"PKR", "₨"},
    {"BDT", "৳"},   {"LKR", "₨"},   {"NPR", "₨"},   {"THB", "฿"},   {"MYR", "RM"},  {"SGD", "S$"},
    {"IDR", "Rp"},  {"PHP", "₱"},   {"VND", "₫"},   {"KRW", "₩"},   {"HKD", "HK$"}, {"NZD", "NZ$"},
};

constexpr const char* kNoDecimals[] = {
    "ADP", "AFN", "ALL", "BIF", "BYR", "CLP", "COP", "DJF", "ESP", "GNF", "HUF", "IDR",
    "IQD", "IRR", "ISK", "ITL", "JPY", "KMF", "KPW", "KRW", "LAK", "LBP", "LUF", "MGA",
    "MGF", "MMK", "MRO", "PKR", "PYG", "RSD", "RWF", "SLL", "SOS", "STD", "SYP", "TMM",
    "TRL", "UGX", "UYI", "VND", "VUV", "XAF", "XOF", "XPF", "YER", "ZMK", "ZWD"};
constexpr const char* kThreeDecimals[] = {"BHD", "JOD", "KWD", "LYD", "OMR", "TND"};
constexpr const char* kFourDecimals[] = {"CLF", "UYW"};

// N is deduced from the array, so a list can grow without a count to update.
template <std::size_t N>
bool listed(const char* const (&codes)[N], const QString& code) {
    for (const char* c : codes)
        if (code == QLatin1String(c)) return true;
    return false;
}

// A whole number held in a double, as decimal digits without a point.
std::string integerDigits(double value) {
    // The largest finite double has 309 digits before the point, so 400 characters are enough and
    // the result of to_chars needs no check.
    char buffer[400];
    const auto res =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
    return std::string(buffer, res.ptr);
}

}  // namespace

// The match is exact and case-sensitive, so the code must already be trimmed and in upper case:
// "JPY" gives 0, but "jpy" falls through to 2.
int currencyFractionDigits(const QString& code) {
    if (listed(kNoDecimals, code)) return 0;
    if (listed(kThreeDecimals, code)) return 3;
    if (listed(kFourDecimals, code)) return 4;
    return 2;
}

namespace {

// formatAmountWithSymbol's text, made with one allocation.
QString amountText(double amount, const QString& symbol, int fractionDigits) {
    if (std::isnan(amount)) return QStringLiteral("NaN");
    // signbit also sees the sign of negative zero, and the sign is taken before rounding, so
    // -0.001 with "$" and two decimals gives "-$0.00".
    const bool negative = std::signbit(amount);
    QString out;
    if (std::isinf(amount)) {
        out.reserve(symbol.size() + 2);
        if (negative) out += QLatin1Char('-');
        return out + symbol + QStringLiteral("∞");
    }

    // The fraction is scaled and rounded as a double, halves away from zero: the rounding of the
    // stored minor units, so 1.005 (a double just below it) shows as 1.00, as it is stored.
    constexpr double kScales[] = {1, 10, 100, 1000, 10000};
    const double magnitude = std::fabs(amount);
    double whole = std::trunc(magnitude);
    const double scale = fractionDigits >= 0 && fractionDigits < 5 ? kScales[fractionDigits]
                                                                   : std::pow(10.0, fractionDigits);
    // Only the fraction is scaled, so a large whole part is never multiplied and keeps its digits.
    double scaledFraction = std::round((magnitude - whole) * scale);
    // Rounding can fill the fraction up: 1.999 with two decimals scales to about 99.9, rounds to
    // 100 and must carry, giving 2.00. With no decimals the scale is 1 and this carry does all the
    // rounding: 2.5 becomes 2 plus 1, so 3.
    if (scaledFraction >= scale) {
        whole += 1;
        scaledFraction -= scale;
    }
    const std::string wholeDigits = integerDigits(whole);
    std::string digits;
    digits.reserve(wholeDigits.size() * 4 / 3 + size_t(std::max(fractionDigits, 0)) + 2);
    for (std::size_t i = 0; i < wholeDigits.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three: 1234567 has
        // seven digits, so commas fall before the second and the fifth, giving 1,234,567.
        if (i > 0 && (wholeDigits.size() - i) % 3 == 0) digits.push_back(',');
        digits.push_back(wholeDigits[i]);
    }
    if (fractionDigits > 0) {
        const std::string fraction = integerDigits(scaledFraction);
        digits.push_back('.');
        // The scaled fraction has lost its leading zeros: 1.05 gives 5, which needs one zero in
        // front to read 1.05 and not 1.5.
        if (static_cast<int>(fraction.size()) < fractionDigits)
            digits.append(size_t(fractionDigits) - fraction.size(), '0');
        digits += fraction;
    }
    out.reserve(qsizetype(negative) + symbol.size() + qsizetype(digits.size()));
    if (negative) out += QLatin1Char('-');
    out += symbol;
    out += QLatin1String(digits.data(), qsizetype(digits.size()));
    return out;
}

// The currency's symbol from the table, or its code and a space when the table has none
// or gives the code itself.
QString symbolOf(const QString& code) {
    for (const SymbolEntry& e : kSymbols) {
        if (code == QLatin1String(e.code)) {
            const QString symbol = QString::fromUtf8(e.symbol);
            // For CHF the table returns the code itself, so the search stops and the fallback adds
            // the space: "CHF 12.00", not "CHF12.00".
            if (symbol != code) return symbol;
            break;
        }
    }
    return code + QLatin1Char(' ');
}

}  // namespace

QString formatAmountWithSymbol(double amount, const QString& symbol, int fractionDigits) {
    return amountText(amount, symbol, fractionDigits);
}

MoneyFormatter::MoneyFormatter(const QString& currencyCode) {
    // Both lookups compare exactly, so the code is put in their form once, here; " usd " then
    // finds "$" and two decimals.
    const QString code = currencyCode.trimmed().toUpper();
    symbol_ = symbolOf(code);
    fractionDigits_ = currencyFractionDigits(code);
}

QString MoneyFormatter::format(double amount) const {
    return amountText(amount, symbol_, fractionDigits_);
}

QString formatMoney(const QString& currencyCode, double amount) {
    return MoneyFormatter(currencyCode).format(amount);
}
