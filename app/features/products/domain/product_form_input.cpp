/*
 * Turns form text into values and back, and grades each field for the form. filterDecimal()
 * defines which characters a decimal may have, and parseDecimal() reuses it as a gate before
 * converting. The price and stock checks look for blank text before they try to parse.
 */
#include "features/products/domain/product_form_input.h"

#include <cmath>

namespace product_form_input {

QString formatAmount(double value) {
    // The bound keeps the cast inside int64_t; a whole 1e15 fails it and is written with two
    // decimals instead.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
        return QString::number(int64_t(value));
    }
    return QString::number(value, 'f', 2);
}

QString filterDecimal(const QString& text) {
    qsizetype end = 0;
    bool point = false;
    for (; end < text.size(); ++end) {
        const QChar c = text.at(end);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) continue;
        if (c == QLatin1Char('.') && !point) {
            point = true;
            continue;
        }
        break;
    }
    return text.left(end);
}

QString filterDigits(const QString& text) {
    qsizetype end = 0;
    while (end < text.size() && text.at(end) >= QLatin1Char('0') &&
           text.at(end) <= QLatin1Char('9'))
        ++end;
    return text.left(end);
}

std::optional<double> parseDecimal(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || filterDecimal(trimmed) != trimmed) return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<int64_t> parseWholeNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    bool ok = false;
    // Accepts a leading sign, unlike parseDecimal(): "-3" gives -3, while "3.0" is refused.
    const qlonglong value = trimmed.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return int64_t(value);
}

FieldCheck checkPrice(const QString& text) {
    if (text.trimmed().isEmpty()) return FieldCheck::required;
    return parseDecimal(text) ? FieldCheck::ok : FieldCheck::invalid;
}

FieldCheck checkStock(const QString& text, bool isService) {
    if (isService) return FieldCheck::ok;
    if (text.trimmed().isEmpty()) return FieldCheck::required;
    return parseWholeNumber(text) ? FieldCheck::ok : FieldCheck::wholeNumber;
}

FieldCheck checkName(const QString& text) {
    return text.trimmed().isEmpty() ? FieldCheck::required : FieldCheck::ok;
}

std::optional<QString> optionalText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

}  // namespace product_form_input
