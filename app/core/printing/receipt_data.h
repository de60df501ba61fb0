/*
 * Plain value types that carry a receipt's content to whatever shows or prints it. Nothing here
 * calculates or checks amounts: line totals, tax, total and balance are stored as given, so the
 * code that fills them must keep them consistent.
 */
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "core/utils/money_format.h"
#include "core/utils/receipt_formatter.h"
#include "features/business/domain/entities/business_entity.h"

struct ReceiptLine {
    QString name;
    int quantity = 0;
    double unitPrice = 0;
    double lineTotal = 0;
};

struct ReceiptPaymentLine {
    QString methodName;
    double amount = 0;
};

// One receipt ready to be shown, printed or rendered; amounts in major units of
// the business currency.
struct ReceiptData {
    BusinessEntity business;
    QString saleNumber;
    QDateTime dateTime;
    QList<ReceiptLine> lines;
    double subtotal = 0;
    double discount = 0;
    double serviceCharge = 0;
    double tax = 0;
    double total = 0;
    QString paymentMethod;
    // No value and an empty list are different states, so test for presence before reading.
    std::optional<QList<ReceiptPaymentLine>> payments;
    std::optional<QString> cashierName;
    std::optional<QDateTime> refundedAt;
    double paid = 0;
    double balanceDue = 0;
    ReceiptLabels labels;

    // Formats with the business currency, whichever amount is passed.
    QString formatCurrency(double amount) const { return formatMoney(business.currency, amount); }
};
