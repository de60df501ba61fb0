/*
 * Turns a stored reason code into text by searching a fixed table that pairs each code with an
 * AppLocalizations getter.
 */
#include "features/inventory/presentation/stock_adjustment_reason_localization.h"

#include "features/inventory/domain/stock_adjustment_reasons.h"
#include "l10n/app_localizations.h"

namespace {

struct ReasonText {
    const char* code;
    // A pointer to a getter rather than a finished text, so one constant table serves whichever
    // language object is passed in.
    QString (AppLocalizations::*text)() const;
};

const ReasonText kReasonTexts[] = {
    {"purchase", &AppLocalizations::reasonPurchaseDelivery},
    {"customer_return", &AppLocalizations::reasonCustomerReturn},
    {"received_other", &AppLocalizations::reasonOtherReceipt},
    {"correction_add", &AppLocalizations::reasonCorrectionAdd},
    {"initial_stock", &AppLocalizations::reasonInitialStock},
    {"pos_sale", &AppLocalizations::reasonPosSale},
    {"sale_refund", &AppLocalizations::reasonSaleRefund},
    {"expired", &AppLocalizations::reasonExpired},
    {"damaged", &AppLocalizations::reasonDamagedWaste},
    {"theft", &AppLocalizations::reasonTheftLoss},
    {"sold_offline", &AppLocalizations::reasonSoldOutsidePos},
    {"disposed", &AppLocalizations::reasonDisposedStock},
    {"correction_remove", &AppLocalizations::reasonCorrectionRemove},
};

}  // namespace

QString localizedStockAdjustmentReason(const AppLocalizations& t, const QString& code) {
    // "pos_sale" stops at the sixth row and calls t.reasonPosSale(); "POS_SALE" matches no row, as
    // the comparison is case-sensitive.
    for (const ReasonText& reason : kReasonTexts)
        if (code == QLatin1String(reason.code)) return (t.*reason.text)();
    return StockAdjustmentReasons::label(code);
}
