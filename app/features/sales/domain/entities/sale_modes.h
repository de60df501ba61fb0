#pragma once

#include <QString>

// The modes and statuses of a stored sale. Rows and sync payloads keep their texts; these
// turn them into the values code compares, at the edge where a row becomes an entity or a
// request becomes a row. A text no build ever wrote reads as the column's default.

// "cash" (paid in full now) or "credit" (a balance stays open).
enum class SaleType { cash, credit };
// "paid", "partial" or "unpaid".
enum class SalePaymentStatus { paid, partial, unpaid };
// "open" (a restaurant order still taking items) or "closed".
enum class SaleOrderStatus { open, closed };

QString storedText(SaleType type);
QString storedText(SalePaymentStatus status);
QString storedText(SaleOrderStatus status);

SaleType saleTypeFromStored(const QString& text);                    // else cash
SalePaymentStatus salePaymentStatusFromStored(const QString& text);  // else paid
SaleOrderStatus saleOrderStatusFromStored(const QString& text);      // else closed
