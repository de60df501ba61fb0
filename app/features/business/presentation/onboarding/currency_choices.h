#pragma once

#include <QStringList>

// The currencies a business can be given, each shown as its code, in this order.
inline const QStringList& currencyChoices() {
    static const QStringList codes = {
        "USD", "EUR", "GBP", "NGN", "CAD", "AUD", "JPY", "INR", "CNY", "CHF", "SEK",
        "NOK", "DKK", "ZAR", "KES", "GHS", "AED", "SAR", "QAR", "OMR", "BHD", "KWD",
        "EGP", "MAD", "BRL", "MXN", "ARS", "CLP", "COP", "PEN", "TRY", "RUB", "UAH",
        "PLN", "CZK", "HUF", "RON", "BGN", "HRK", "RSD", "ILS", "PKR", "BDT", "LKR",
        "NPR", "THB", "MYR", "SGD", "IDR", "PHP", "VND", "KRW", "HKD", "NZD"};
    return codes;
}
