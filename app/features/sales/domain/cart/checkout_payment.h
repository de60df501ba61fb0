#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "features/sales/domain/entities/sale_modes.h"
#include "features/sales/domain/entities/sale_payment_split_input.h"

// One line of the checkout's split editor: a method name as stored (not localized) and its
// amount in major units.
struct CartPaymentSplit {
    QString methodName;
    double amount = 0;

    bool operator==(const CartPaymentSplit&) const = default;
};

// What the checkout payment dialog returns.
struct CheckoutPaymentResult {
    // The receipt's payment text: a method name, "Credit", or a method name + " + Credit".
    QString methodLabel;
    std::vector<SalePaymentSplitInput> payments;
    // The split editor's lines, for the receipt; empty unless isSplit.
    std::vector<CartPaymentSplit> splits;
    bool isSplit = false;
    std::optional<QString> customerId;
    SaleType saleType = SaleType::cash;
    // Paid now in a credit sale; 0 otherwise.
    double paidAmount = 0;
};

// The rules of the checkout dialog that do not depend on its widgets. Amounts are compared
// in integer minor units, never as decimals.
namespace checkout {

// The name that marks the unpaid part of a credit sale.
inline const QString kCreditMethod = QStringLiteral("Credit");
inline constexpr double kMaxSplitAmount = 1'000'000'000'000.0;

// "cash" when the list holds exactly that name (case-sensitive), else the first name.
QString initialSelectedMethod(const QStringList& methods);

// Two lines: the selected method with half the total (ties round up), then the first other
// method (or the first method when there is no other) with the rest.
std::vector<CartPaymentSplit> initialSplits(double total, const QString& selectedMethod,
                                            const QStringList& methods);

int64_t splitSumMinor(const std::vector<CartPaymentSplit>& splits);
// Signed: positive when the lines exceed the total.
double splitDifference(const std::vector<CartPaymentSplit>& splits, double total);
bool splitValid(const std::vector<CartPaymentSplit>& splits, double total);

// The last line set to the total less the other lines, kept within 0 .. 10^12.
std::vector<CartPaymentSplit> balanceLastToTotal(std::vector<CartPaymentSplit> splits,
                                                 double total);

// The result of a single payment, a split payment (none while the split does not match) and
// a credit sale.
CheckoutPaymentResult singleResult(const QString& method, double total,
                                   std::optional<QString> customerId);
std::optional<CheckoutPaymentResult> splitResult(const std::vector<CartPaymentSplit>& splits,
                                                 double total, std::optional<QString> customerId);
CheckoutPaymentResult creditResult(double total, double paidAmount, const QString& payMethod,
                                   std::optional<QString> customerId);

}  // namespace checkout
