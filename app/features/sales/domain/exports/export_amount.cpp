/*
 * Formats a CSV amount; -0.004 rounds to "-0.00" and becomes "0.00".
 */
#include "features/sales/domain/exports/export_amount.h"

QString csvAmount(double amount) {
    QString text = QString::number(amount, 'f', 2);
    if (text == QLatin1String("-0.00")) text = QStringLiteral("0.00");
    return text;
}
