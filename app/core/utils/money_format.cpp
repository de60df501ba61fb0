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

// Adds one unit in the last place of a string of decimal digits; returns the carry.
bool incrementDigits(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it == '9') {
            *it = '0';
        } else {
            ++*it;
            return false;
        }
    }
    return true;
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

    // The shortest decimal text that reads back as the same double: 1.005 stays 1.005.
    char buffer[400];
    const auto res =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(amount), std::chars_format::fixed);
    const std::string text(buffer, res.ptr);
    const auto dot = text.find('.');
    std::string whole = dot == std::string::npos ? text : text.substr(0, dot);
    std::string fraction = dot == std::string::npos ? std::string() : text.substr(dot + 1);

    if (static_cast<int>(fraction.size()) > fractionDigits) {
        const bool roundUp = fraction[fractionDigits] >= '5';
        fraction.resize(fractionDigits);
        if (roundUp && incrementDigits(fraction) && incrementDigits(whole))
            whole.insert(whole.begin(), '1');
    } else {
        fraction.append(fractionDigits - fraction.size(), '0');
    }

    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped.push_back(',');
        grouped.push_back(whole[i]);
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
