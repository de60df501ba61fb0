#pragma once

#include <QString>

// How a business discounts a sale: the cashier types the amount ("seller"), a fixed amount
// ("fixed") or a percentage of the subtotal ("percent"). Rows and sync payloads keep the
// texts; a text no build wrote reads as "seller", the column's default.
enum class DiscountMode { seller, fixed, percent };

QString storedText(DiscountMode mode);
DiscountMode discountModeFromStored(const QString& text);
