#pragma once

#include <QString>

// The text the app shows and prints for money: en_US number conventions always,
// the currency's symbol from a fixed table (or its code and a space).
QString formatMoney(const QString& currencyCode, double amount);

// formatMoney for one currency, its symbol and decimals looked up once: for the many
// amounts of one list.
class MoneyFormatter {
public:
    explicit MoneyFormatter(const QString& currencyCode);
    QString format(double amount) const;

private:
    QString symbol_;
    int fractionDigits_ = 2;
};

// How many decimals a currency code is shown with (0, 2, 3 or 4).
int currencyFractionDigits(const QString& normalizedCode);

// The amount with the given symbol in front, grouped by thousands with ",", "." before
// `fractionDigits` decimals, rounded half away from zero on the shortest decimal form of
// the value, "-" before the symbol for a negative value (negative zero included).
QString formatAmountWithSymbol(double amount, const QString& symbol, int fractionDigits);
