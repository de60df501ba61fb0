#include "features/sales/domain/cart/amount_text.h"

#include <QLocale>
#include <cmath>

namespace {

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The shortest decimal that reads back as the same double, never in exponent form.
QString shortestDecimal(double value) {
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

}  // namespace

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

double roundToCents(double value) {
    if (!std::isfinite(value)) return value;
    const bool negative = std::signbit(value);
    QString digits = shortestDecimal(std::fabs(value));
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? digits : digits.left(point);
    QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    const bool roundUp = fraction.size() > 2 && fraction.at(2) >= QLatin1Char('5');
    fraction = (fraction + QStringLiteral("00")).left(2);
    // Whole and fraction as one integer of cents; doubles hold every integer up to 2^53.
    double cents = (whole + fraction).toDouble();
    if (roundUp) cents += 1;
    const double rounded = cents / 100.0;
    return negative ? -rounded : rounded;
}

QString percentLabel(double percent) {
    if (std::isfinite(percent) && percent == std::floor(percent)) {
        return QString::number(percent, 'f', 0) + QLatin1Char('%');
    }
    const double tenths = std::floor(percent * 10.0 + 0.5) / 10.0;
    return QString::number(tenths, 'f', 1) + QLatin1Char('%');
}
