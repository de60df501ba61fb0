/*
 * Turns amounts and percentages into text and typed text back into numbers. Both directions use
 * the point as decimal sign whatever the user's locale, so the text made here can be parsed here.
 */
#include "features/sales/domain/cart/amount_text.h"

#include <QLocale>
#include <cmath>

namespace {

// QChar::isDigit would also accept the digits of other scripts.
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The shortest decimal that reads back as the same double, never in exponent form.
QString shortestDecimal(double value) {
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

}  // namespace

// "12.5.3" gives "12.5", and "-5" gives an empty text because the scan stops at its first
// character.
QString filterAmountText(const QString& text) {
    qsizetype end = 0;
    bool seenPoint = false;
    for (; end < text.size(); ++end) {
        const QChar c = text.at(end);
        if (isAsciiDigit(c)) continue;
        if (c == QLatin1Char('.') && !seenPoint) {
            seenPoint = true;
            continue;
        }
        break;
    }
    return text.left(end);
}

QString initialAmountText(double amount) {
    // Written as a negation so that NaN also gives an empty field.
    if (!(amount > 0)) return {};
    QString text = shortestDecimal(amount);
    if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
    return text;
}

double parseAmountText(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

QString percentLabel(double percent) {
    if (std::isfinite(percent) && percent == std::floor(percent)) {
        return QString::number(percent, 'f', 0) + QLatin1Char('%');
    }
    const double tenths = std::floor(percent * 10.0 + 0.5) / 10.0;
    return QString::number(tenths, 'f', 1) + QLatin1Char('%');
}
