/*
 * Splits a balance over payment lines and checks the result. Sums and comparisons go through whole
 * minor units, so 0.1 + 0.2 matches 0.3 exactly; only balanceLastLine adds doubles and rounds at
 * the end.
 */
#include "features/sales/domain/history/balance_split.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "core/utils/money_minor_units.h"

namespace balance_split {

std::vector<SalePaymentSplitInput> startingLines(double balance, const QStringList& methods) {
    const int64_t whole = toMinorUnits(balance);
    // An odd balance puts the extra unit on the first line: 10.01 is 1001, half is 501, and the
    // rest is 500. Taking the rest by subtraction keeps the sum exact.
    const int64_t half = int64_t(std::llround(double(whole) / 2.0));
    const QString first = methods.value(0);
    const QString second = methods.size() > 1 ? methods[1] : first;
    return {{first, fromMinorUnits(half)}, {second, fromMinorUnits(whole - half)}};
}

int64_t totalMinor(const std::vector<SalePaymentSplitInput>& lines) {
    int64_t sum = 0;
    for (const SalePaymentSplitInput& line : lines) sum += toMinorUnits(line.amount);
    return sum;
}

double difference(const std::vector<SalePaymentSplitInput>& lines, double balance) {
    return fromMinorUnits(totalMinor(lines) - toMinorUnits(balance));
}

bool isValid(const std::vector<SalePaymentSplitInput>& lines, double balance) {
    if (lines.size() < 2) return false;
    for (const SalePaymentSplitInput& line : lines) {
        // Written as a negation so that NaN fails too.
        if (!(line.amount > 0)) return false;
    }
    return totalMinor(lines) == toMinorUnits(balance);
}

void balanceLastLine(std::vector<SalePaymentSplitInput>& lines, double balance) {
    if (lines.empty()) return;
    double others = 0;
    for (size_t i = 0; i + 1 < lines.size(); ++i) others += lines[i].amount;
    // Once the others reach or exceed the balance this becomes 0, which isValid then rejects.
    lines.back().amount = ::roundToCents(std::clamp(balance - others, 0.0, 1e12));
}

QString amountPrefix(const QString& text) {
    // Each part is optional, so the match can be empty: "12.345" gives "12.34", "abc" gives an
    // empty text.
    static const QRegularExpression pattern(QStringLiteral("^\\d*\\.?\\d{0,2}"));
    return pattern.match(text).captured(0);
}

}  // namespace balance_split
