/*
 * Holds the arithmetic of the checkout dialog: the opening split, its balancing and checking, and
 * the building of the result for a single, split or credit payment. Amounts come in and go out as
 * major-unit doubles, but sums and comparisons that decide something are made in minor units. The
 * functions keep no state, so the caller passes the current lines and total each time.
 */
#include "features/sales/domain/cart/checkout_payment.h"

#include <algorithm>

#include "core/utils/money_minor_units.h"
#include "features/sales/domain/cart/amount_text.h"

namespace checkout {

QString initialSelectedMethod(const QStringList& methods) {
    if (methods.contains(QStringLiteral("cash"), Qt::CaseSensitive)) return QStringLiteral("cash");
    // With no methods at all the selection is an empty string.
    return methods.isEmpty() ? QString() : methods.first();
}

std::vector<CartPaymentSplit> initialSplits(double total, const QString& selectedMethod,
                                            const QStringList& methods) {
    // Only the first half is rounded from the division; the second line takes what remains, so the
    // two make the total. 0.25 splits into 0.13 and 0.12.
    const double first = roundToCents(total / 2.0);
    // This fallback stands when no other name is found, and both lines may then carry the same
    // method.
    QString other = methods.isEmpty() ? selectedMethod : methods.first();
    for (const QString& name : methods) {
        if (name != selectedMethod) {
            other = name;
            break;
        }
    }
    return {{selectedMethod, first}, {other, roundToCents(total - first)}};
}

int64_t splitSumMinor(const std::vector<CartPaymentSplit>& splits) {
    int64_t sum = 0;
    // Each amount is converted before adding, so the binary error of sums such as 0.1 + 0.2 cannot
    // build up.
    for (const CartPaymentSplit& split : splits) sum += toMinorUnits(split.amount);
    return sum;
}

double splitDifference(const std::vector<CartPaymentSplit>& splits, double total) {
    return fromMinorUnits(splitSumMinor(splits) - toMinorUnits(total));
}

bool splitValid(const std::vector<CartPaymentSplit>& splits, double total) {
    // Only the count and the sum are tested here, so a line of 0 passes; PaymentSplitRules adds
    // the stricter test for balances.
    return splits.size() >= 2 && splitSumMinor(splits) == toMinorUnits(total);
}

std::vector<CartPaymentSplit> balanceLastToTotal(std::vector<CartPaymentSplit> splits,
                                                 double total) {
    if (splits.empty()) return splits;
    double others = 0;
    for (size_t i = 0; i + 1 < splits.size(); ++i) others += splits[i].amount;
    // When the other lines already exceed the total, the last one stops at 0: with 12 against a
    // total of 10 the split still does not match, so splitValid must be asked afterwards.
    splits.back().amount = std::clamp(roundToCents(total - others), 0.0, kMaxSplitAmount);
    return splits;
}

CheckoutPaymentResult singleResult(const QString& method, double total,
                                   std::optional<QString> customerId) {
    CheckoutPaymentResult result;
    result.methodLabel = method;
    result.payments = {{method, total}};
    result.customerId = std::move(customerId);
    return result;
}

std::optional<CheckoutPaymentResult> splitResult(const std::vector<CartPaymentSplit>& splits,
                                                 double total, std::optional<QString> customerId) {
    if (!splitValid(splits, total)) return std::nullopt;
    CheckoutPaymentResult result;
    // The label names only the first line's method; the full list is in splits.
    result.methodLabel = splits.front().methodName;
    for (const CartPaymentSplit& split : splits) {
        result.payments.push_back({split.methodName, split.amount});
    }
    result.splits = splits;
    result.isSplit = true;
    result.customerId = std::move(customerId);
    return result;
}

CheckoutPaymentResult creditResult(double total, double paidAmount, const QString& payMethod,
                                   std::optional<QString> customerId) {
    const int64_t totalMinor = toMinorUnits(total);
    // The amount paid is held between 0 and the total, so overpaying counts as paying in full. The
    // inner std::max keeps the bounds in order for a negative total.
    const int64_t paidMinor =
        std::clamp(toMinorUnits(paidAmount), int64_t(0), std::max<int64_t>(0, totalMinor));
    const double paid = fromMinorUnits(paidMinor);
    CheckoutPaymentResult result;
    // For a total of 100, paying 0 puts all of it on Credit, paying 100 puts all of it on
    // payMethod, and paying 30 gives 30 on payMethod and 70 on Credit. A total of 0 takes the
    // first branch, because this test comes first.
    if (paidMinor == 0) {
        result.methodLabel = kCreditMethod;
        result.payments = {{kCreditMethod, total}};
    } else if (paidMinor == totalMinor) {
        result.methodLabel = payMethod;
        result.payments = {{payMethod, total}};
    } else {
        result.methodLabel = payMethod + QStringLiteral(" + Credit");
        result.payments = {{payMethod, paid},
                           {kCreditMethod, fromMinorUnits(totalMinor - paidMinor)}};
    }
    result.customerId = std::move(customerId);
    // The sale stays a credit sale even when it is paid in full now; paidAmount tells the cases
    // apart.
    result.saleType = SaleType::credit;
    result.paidAmount = paid;
    return result;
}

}  // namespace checkout
