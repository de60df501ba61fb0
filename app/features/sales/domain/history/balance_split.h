#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "core/utils/cents_rounding.h"
#include "features/sales/domain/entities/sale_payment_split_input.h"

// The arithmetic of paying a balance over several payment methods, in minor units.
namespace balance_split {

// Half the balance (halves away from zero) on the first method, the rest on the second
// (the first again when there is only one).
std::vector<SalePaymentSplitInput> startingLines(double balance, const QStringList& methods);
int64_t totalMinor(const std::vector<SalePaymentSplitInput>& lines);
// Positive when the lines exceed the balance; major units.
double difference(const std::vector<SalePaymentSplitInput>& lines, double balance);
// At least two lines, each above zero, adding up to the balance to the cent.
bool isValid(const std::vector<SalePaymentSplitInput>& lines, double balance);
// The last line takes the balance less the others, kept within 0 and 1e12.
void balanceLastLine(std::vector<SalePaymentSplitInput>& lines, double balance);
// The leading part of typed text that reads as an amount: digits, one point, two decimals.
QString amountPrefix(const QString& text);

}  // namespace balance_split
