#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "core/utils/money_format.h"

// What a receipt shows of the selling business.
struct ReceiptBusiness {
    QString name;
    std::optional<QString> logo;
    std::optional<QString> phone;
    std::optional<QString> address;
    QString currency;
};

// The thirteen captions of a receipt, in the user's language.
struct ReceiptLabels {
    QString saleNumber;
    QString cashier;
    QString subtotal;
    QString discount;
    QString serviceCharge;
    QString tax;
    QString total;
    QString paid;
    QString balanceDue;
    QString payment;
    QString refunded;
    QString thankYou;
    QString poweredBy;
};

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
    ReceiptBusiness business;
    QString saleNumber;
    QDateTime dateTime;
    QList<ReceiptLine> lines;
    double subtotal = 0;
    double discount = 0;
    double serviceCharge = 0;
    double tax = 0;
    double total = 0;
    QString paymentMethod;
    std::optional<QList<ReceiptPaymentLine>> payments;
    std::optional<QString> cashierName;
    std::optional<QDateTime> refundedAt;
    double paid = 0;
    double balanceDue = 0;
    ReceiptLabels labels;

    QString formatCurrency(double amount) const { return formatMoney(business.currency, amount); }
};
