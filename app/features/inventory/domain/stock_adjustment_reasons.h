#pragma once

#include <QString>
#include <QStringList>

// The reason codes of stock journal rows, in the order lists and filters offer them. The
// direction only groups codes for the screens: the sign of quantity_delta is what moved
// the stock. "initial_stock" and "pos_sale" are never offered for a manual adjustment.
struct StockAdjustmentReasons {
    static const QStringList& stockInCodes();
    static const QStringList& stockOutCodes();
    // The stock-in codes followed by the stock-out codes.
    static const QStringList& allCodes();
    // The English label of a known code; any other text comes back unchanged.
    static QString label(const QString& code);
};
