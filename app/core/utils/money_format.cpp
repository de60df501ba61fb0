#include "core/utils/money_format.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

struct SymbolEntry {
    const char* code;
    const char* symbol;  // UTF-8
};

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

template <std::size_t N>
bool listed(const char* const (&codes)[N], const QString& code) {
    for (const char* c : codes)
        if (code == QLatin1String(c)) return true;
    return false;
}

// A whole number held in a double, as decimal digits without a point.
std::string integerDigits(double value) {
    char buffer[400];
    const auto res =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
    return std::string(buffer, res.ptr);
}

}  // namespace

int currencyFractionDigits(const QString& code) {
    if (listed(kNoDecimals, code)) return 0;
    if (listed(kThreeDecimals, code)) return 3;
    if (listed(kFourDecimals, code)) return 4;
    return 2;
}

QString formatAmountWithSymbol(double amount, const QString& symbol, int fractionDigits) {
    if (std::isnan(amount)) return QStringLiteral("NaN");
    const bool negative = std::signbit(amount);
    const QString sign = negative ? QStringLiteral("-") : QString();
    if (std::isinf(amount)) return sign + symbol + QStringLiteral("∞");

    // The fraction is scaled and rounded as a double, halves away from zero: the rounding of the
    // stored minor units, so 1.005 (a double just below it) shows as 1.00, as it is stored.
    const double magnitude = std::fabs(amount);
    double whole = std::trunc(magnitude);
    const double scale = std::pow(10.0, fractionDigits);
    double scaledFraction = std::round((magnitude - whole) * scale);
    if (scaledFraction >= scale) {
        whole += 1;
        scaledFraction -= scale;
    }
    const std::string wholeDigits = integerDigits(whole);
    std::string fraction = integerDigits(scaledFraction);
    if (static_cast<int>(fraction.size()) < fractionDigits)
        fraction.insert(0, fractionDigits - fraction.size(), '0');

    std::string grouped;
    for (std::size_t i = 0; i < wholeDigits.size(); ++i) {
        if (i > 0 && (wholeDigits.size() - i) % 3 == 0) grouped.push_back(',');
        grouped.push_back(wholeDigits[i]);
    }
    QString out = sign + symbol + QString::fromLatin1(grouped.c_str());
    if (fractionDigits > 0) out += QLatin1Char('.') + QString::fromLatin1(fraction.c_str());
    return out;
}

QString formatMoney(const QString& currencyCode, double amount) {
    const QString code = currencyCode.trimmed().toUpper();
    QString symbol = code;
    for (const SymbolEntry& e : kSymbols) {
        if (code == QLatin1String(e.code)) {
            symbol = QString::fromUtf8(e.symbol);
            break;
        }
    }
    if (symbol == code) symbol = code + QLatin1Char(' ');
    return formatAmountWithSymbol(amount, symbol, currencyFractionDigits(code));
}
