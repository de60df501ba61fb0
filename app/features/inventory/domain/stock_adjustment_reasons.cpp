/*
 * Holds the fixed table of stock adjustment reasons and derives from it the code lists and the
 * label lookup. Each list is built from the table on first use and then kept, so a new reason
 * needs only a new table row.
 */
#include "features/inventory/domain/stock_adjustment_reasons.h"

#include <utility>
#include <vector>

namespace {
struct Reason {
    const char* code;
    const char* label;
    bool stockIn;
};

const std::vector<Reason>& reasons() {
    // Row order is visible to users and carries a rule: the stock-in rows come before the
    // stock-out rows. allCodes() copies the table in one pass, so a stock-in row placed lower down
    // would break its promised grouping.
    static const std::vector<Reason> table = {
        {"purchase", "Purchase / delivery", true},
        {"customer_return", "Customer return", true},
        {"sale_refund", "Sale refund", true},
        {"received_other", "Other receipt", true},
        {"initial_stock", "Opening stock (new product)", true},
        {"correction_add", "Count correction (add)", true},
        {"pos_sale", "POS sale", false},
        {"expired", "Expired", false},
        {"damaged", "Damaged / waste", false},
        {"theft", "Theft / loss", false},
        {"sold_offline", "Sold outside POS", false},
        {"disposed", "Disposed / deleted stock", false},
        {"correction_remove", "Count correction (remove)", false},
    };
    return table;
}

// With all set, stockIn is ignored; otherwise only rows of that direction are taken, six for true
// and seven for false.
QStringList codes(bool all, bool stockIn) {
    QStringList out;
    for (const Reason& r : reasons()) {
        if (all || r.stockIn == stockIn) out << QString::fromLatin1(r.code);
    }
    return out;
}
}  // namespace

const QStringList& StockAdjustmentReasons::stockInCodes() {
    static const QStringList list = codes(false, true);
    return list;
}

const QStringList& StockAdjustmentReasons::stockOutCodes() {
    static const QStringList list = codes(false, false);
    return list;
}

const QStringList& StockAdjustmentReasons::allCodes() {
    static const QStringList list = codes(true, true);
    return list;
}

QString StockAdjustmentReasons::label(const QString& code) {
    for (const Reason& r : reasons()) {
        // The match is exact and case-sensitive, so "expired" gives "Expired" while "EXPIRED"
        // falls through and is returned as it came.
        if (code == QLatin1String(r.code)) return QString::fromLatin1(r.label);
    }
    return code;
}
